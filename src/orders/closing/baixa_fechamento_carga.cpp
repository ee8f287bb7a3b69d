/*
 * Builds, without a window, the value that closing an order works on. FechamentoDaCarga runs the
 * helpers in a set order. They share a Caixas, where groups of texts are laid over one another and
 * read back by box name, and a FechamentoCarregado, which gathers the value, the lists and the
 * warnings. What the window kept across orders comes in through MantidoNaJanela and limits what
 * may be chosen. A refused order returns early, with what was filled up to that point.
 */
#include "orders/closing/baixa_fechamento_carga.h"
#include "orders/closing/baixa_commit.h"
#include "orders/closing/baixa_entrada.h"
#include "orders/closing/baixa_hidrometro.h"
#include "orders/closing/baixa_listas.h"
#include "orders/closing/baixa_textos.h"

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/utf8.h"
#include "platform/db/sqlitefold.h"

#include <QHash>

namespace rq::baixa {

namespace {

// The boxes the load writes, by their objectName, as the clerk would find them.
class Caixas {
public:
    // A later group overwrites boxes of the same name and leaves the others as they were, so the
    // order of the poe calls decides which text wins.
    void poe(const CaixasAba &c)
    {
        for (const auto &[nome, texto] : c.textos)
            textos_[nome] = texto;
        for (const auto &[nome, texto] : c.escolhas)
            escolhas_[nome] = texto;
    }
    void poe(const QString &nome, const QString &texto) { textos_[nome] = texto; }
    // A box nobody wrote reads as an empty text, in both halves of the Digitado. Callers can
    // therefore read every box without asking whether its group was loaded.
    Digitado operator()(const QString &nome) const
    {
        const QString t = textos_.value(nome);
        return {t, t};
    }
    // Choices live in their own hash, so a choice such as CmbDeferimento is found here and not
    // through operator().
    QString escolha(const QString &nome) const { return escolhas_.value(nome); }

private:
    QHash<QString, QString> textos_, escolhas_;
};

QVector<qint64> fcCodigos(const Lista &l)
{
    QVector<qint64> c;
    for (const ItemLista &i : l)
        c << i.codigo;
    return c;
}

// The team, as preencheEquipes leaves the list.
void fcEquipes(db::Connection &req, const CargaOS &k, const EstadoBaixa &e, const MantidoNaJanela &m,
               FechamentoCarregado &r)
{
    Fechamento &f = r.f;
    f.porEquipe = m.porEquipe;
    r.equipesDaLista = m.equipesDaLista;
    // Starts from the team the clerk asked to keep; the branches below decide whether these marks
    // survive.
    QVector<qint64> marcadas = m.equipeMantida;
    // The choice flipped fills the list again, as its radio button does.
    auto escolhe = [&](bool porEquipe) {
        // Without a flip, the window's list and the marks stay as they are. With one, the list is
        // reread from the database and the marks are dropped, because they are codes of the list
        // just replaced.
        if (porEquipe == f.porEquipe)
            return;
        f.porEquipe = porEquipe;
        r.equipesDaLista = fcCodigos(porEquipe ? Equipes(req) : MembrosExecutores(req));
        marcadas.clear();
    };
    auto seleciona = [&] {
        for (qint64 c : r.equipesDaLista)
            if (k.equipes.contains(c) && !marcadas.contains(c))
                marcadas << c;
    };
    // In situation 0 the window's own choice stands: the order's teams found in the list are added
    // to the kept ones, and the team-or-member choice is not touched. In other situations the
    // order's record decides, and the kept marks are discarded.
    if (e.rsOS.text("situacao").trimmed() == "0") {
        seleciona();
    } else {
        marcadas.clear();
        const QString porEquipe = e.rsOS.text("PorEquipeMembro").trimmed();
        // A name in Executado_Por with no PorEquipeMembro cannot be matched to a code, so the
        // clerk is told the name, the member list is shown and nobody is marked.
        if (!e.rsOS.text("Executado_Por").trimmed().isEmpty() && porEquipe.isEmpty()) {
            r.avisos << Aviso{u("Atenção...! OS baixada antes de da versão 4.0.") + "\r\r" +
                                  u("Ajuste o nome de quem executou o serviço: ") + e.rsOS.text("Executado_Por"),
                              caixa::Informacao, "Controle de Dados", false};
            escolhe(false);
            marcadas.clear();
        } else {
            // Just "E" means teams; a blank or any other value gives the member list.
            escolhe(porEquipe == "E");
            bool algum = false;
            for (qint64 c : r.equipesDaLista)
                algum = algum || k.equipes.contains(c);
            // The inactive entries are appended only when not one of the order's codes is in the
            // list. This must come before seleciona, which marks nothing that is missing from the
            // list.
            if (!algum)
                for (const LinhaCarga &l : k.equipesInativas) {
                    r.equipesInativas << l;
                    r.equipesDaLista << l.codigo;
                }
            seleciona();
        }
    }
    // Gathered in the list's order.
    f.equipe.clear();
    // The contains test on f.equipe keeps a code that the list holds twice from being gathered
    // twice.
    for (qint64 c : r.equipesDaLista)
        if (marcadas.contains(c) && !f.equipe.contains(c))
            f.equipe << c;
}

// The meter, as preencheHidrometro leaves its boxes.
void fcHidrometro(db::Connection &contas, const EstadoBaixa &e, FechamentoCarregado &r)
{
    Fechamento &f = r.f;
    const db::Row &os = e.rsOS;
    // In situation 0 the meter comes from the connection's register and f.leitura stays empty, as
    // there is no reading yet to show. Otherwise, or when the register row is missing, the order's
    // own meter and reading are used.
    if (os.text("situacao").trimmed() == "0" && temLinha(e.rsUsuario)) {
        f.hidrometro = e.rsUsuario.text("Hidrometro").trimmed();
        f.diametroHidr = e.rsUsuario.text("Diametro_Hidr").trimmed();
    } else {
        f.hidrometro = os.text("num_hidrometro");
        f.diametroHidr = os.text("Diametro_Hidr");
        const QString leitura = zeros(os.integer("leitura_hidrometro"), 6);
        f.leitura = {leitura, leitura};
    }
    // A registered meter closes the diameter box and an unregistered one opens it; a blank number
    // leaves the default, open. The test on the request type comes afterwards because it closes
    // the box whatever the register said.
    if (const QString h = f.hidrometro.trimmed(); !h.isEmpty())
        r.diametroAberto = !HidrometroRegistrado(contas, h);
    if (e.rsTipoRequerimento.text("PermiteTrocaHD").trimmed() != "S")
        r.diametroAberto = false;
    // The reading of the meter taken out, when the exchange record is this meter's.
    const db::Row &t = e.rsDadosAdicionais13;
    const bool temTroca = temLinha(t);
    // With an exchange record, its meter must match the one shown, compared folded. Without one,
    // an old reading of -1 or less means there is none. Leaving here keeps leituraAnteriorFixa
    // unset, which tells the caller that no previous reading was loaded.
    if (temTroca ? db::foldText(t.text("HidrometroTroca").trimmed()) != db::foldText(f.hidrometro.trimmed())
                 : os.integer("leitura_hidrometro_antigo") <= -1)
        return;
    const QString s = temTroca ? t.text("Situacao").trimmed() : QString();
    r.leituraAnteriorFixa = s == "F" || s == "X";
    const QString ant = zeros(temTroca ? t.integer("LeituraTroca") : os.integer("leitura_hidrometro_antigo"), 9);
    f.leituraAnterior = {ant, ant};
}

// The map position, as preencheMapa (and the neighbours' proposal) leave its boxes.
void fcMapa(db::Connection &contas, EstadoBaixa &e, const std::function<bool()> &desmembramento, Caixas &cx,
            FechamentoCarregado &r)
{
    Fechamento &f = r.f;
    const bool rota2 = e.vTipoRotaLeit == "2";
    // When this is false, mapaCarregado stays unset, and the reads at the end find empty boxes.
    if (MapaNaBaixa(e, int(e.rsRequerimento.integer("Situacao")), desmembramento)) {
        f.comMapa = true;
        const QString m = e.rsRequerimento.text("mapa_cadastral");
        const QVariant guardado = e.rsRequerimento.value("mapa_cadastral");
        // A subdivision takes a proposal even when the request already has a position stored;
        // otherwise only a blank position does, and then only if suggesting is switched on.
        if (e.vDesmembramento || MapaEmBranco(m)) {
            if (e.vSugereMapaCad == "S" || e.vDesmembramento) {
                const PropostaMapa p = PropoeMapa(contas, e.rsRequerimento.integer("end_servico"),
                                                  e.rsRequerimento.text("end_num_servico"));
                LembraMapa(e, p);
                if (!p.temLigacao)
                    r.avisos << Aviso{u("Atenção...! Não será possível sugerir um mapa cadastral devido a inexistência "
                                        "de alguma ligação no endereço indicado."),
                                      caixa::Informacao, "Controle de Dados", true};
                else if (!p.zona.trimmed().isEmpty()) {
                    cx.poe("Txtquadrante_zona", p.zona.trimmed());
                    // A negative route or sequence means the proposal has none, so the box is left
                    // empty instead of showing a padded negative number.
                    if (p.rota >= 0)
                        cx.poe("Msksub_quadrante_rota", zeros(p.rota, 2));
                    if (p.sequencia >= 0)
                        cx.poe("MskSequencia", zeros(p.sequencia, 4));
                    // Sector, block and lot are filled only under route type "2"; other types keep
                    // them empty.
                    if (rota2) {
                        cx.poe("Msksetor", zeros(p.setor, 2));
                        cx.poe("Mskquadra", zeros(p.quadra, 2));
                        if (!p.subQuadra.trimmed().isEmpty())
                            cx.poe("Txtsub_quadra", p.subQuadra);
                        cx.poe("Msklote", zeros(p.lote, 2));
                        if (!p.subLote.trimmed().isEmpty())
                            cx.poe("Txtsub_lote", p.subLote);
                    }
                }
                // nullopt marks a proposal. It is recorded even when no connection was found to
                // propose from, and the last step of this function then leaves it alone.
                r.mapaCarregado.emplace(guardado, std::nullopt);
            } else {
                // QVariant() is not nullopt: the optional is set and holds an empty value, which
                // the end of the function replaces with the text of the boxes.
                r.mapaCarregado.emplace(guardado, QVariant());
            }
        } else {
            const PartesMapa p = LeMapaCadastral(m);
            cx.poe("Txtquadrante_zona", p.zona);
            cx.poe("Msksub_quadrante_rota", p.rota);
            if (rota2) {
                cx.poe("Msksetor", p.setor);
                cx.poe("Mskquadra", p.quadra);
                if (!p.subQuadra.isEmpty())
                    cx.poe("Txtsub_quadra", p.subQuadra);
                cx.poe("Msklote", p.lote);
                if (!p.subLote.isEmpty())
                    cx.poe("Txtsub_lote", p.subLote);
            }
            cx.poe("MskSequencia", p.sequencia);
            r.mapaCarregado.emplace(guardado, QVariant());
        }
    }
    f.zona = cx("Txtquadrante_zona").texto;
    f.subQuadra = cx("Txtsub_quadra").texto;
    f.subLote = cx("Txtsub_lote").texto;
    f.subRota = cx("Msksub_quadrante_rota");
    f.setor = cx("Msksetor");
    f.quadra = cx("Mskquadra");
    f.lote = cx("Msklote");
    f.sequencia = cx("MskSequencia");
    // Built after all the boxes are settled, from the digitado halves.
    f.mapa = TextoMapaCadastral(e.vTipoRotaLeit, f.zona, f.subRota.digitado, f.setor.digitado, f.quadra.digitado,
                                f.subQuadra, f.lote.digitado, f.subLote, f.sequencia.digitado);
    // A stored position (or none proposed) is remembered as its boxes give it.
    if (r.mapaCarregado && r.mapaCarregado->second)
        r.mapaCarregado->second = f.mapa;
}

// The classification list and what it has chosen, as preencheClassificacoes leaves it.
void fcClassificacoes(const CargaOS &k, FechamentoCarregado &r)
{
    // The description is cut or padded to 30 characters before the code is added, so a long one
    // cannot push the code out of place.
    auto linha = [](const QString &descricao, qint64 codigo) {
        return LinhaCarga{codigo, TextoComCodigo(descricao.trimmed().leftJustified(30, ' ', true), 10, zeros(codigo, 2))};
    };
    for (const LinhaCarga &l : k.classificacoesTipo)
        r.classificacoes << linha(l.texto, l.codigo);
    QVector<qint64> marcadas;
    // Marks are collected first and applied to the finished list below, so the chosen codes follow
    // the list's order. Since cancelled ones are prepended one by one, two of them, A then B,
    // appear as B, A.
    for (const ClassificacaoCarga &l : k.classificacoesOS) {
        // A cancelled classification is shown, at the top, only on the orders that have it.
        if (l.cancelada)
            r.classificacoes.prepend(linha(l.descricao, l.codigo));
        marcadas << l.codigo;
    }
    for (const LinhaCarga &l : r.classificacoes)
        if (marcadas.contains(l.codigo))
            r.f.classificacoes << l.codigo;
}

// Tab 6's registration-change items.
void fcAltCad(const CargaOS &k, const MantidoNaJanela &m, FechamentoCarregado &r)
{
    Fechamento &f = r.f;
    // Both arrays follow the order domiciliary, commercial, industrial, public, other, and entry i
    // of LeEconomiasAltCad goes to slot i. A new category must be added to both arrays and to the
    // loop's bound.
    Digitado *econ[] = {&f.economiasAlt.dom, &f.economiasAlt.com, &f.economiasAlt.ind, &f.economiasAlt.pub,
                        &f.economiasAlt.out};
    Digitado *tipo[] = {&f.economiasAlt.tipoDom, &f.economiasAlt.tipoCom, &f.economiasAlt.tipoInd,
                        &f.economiasAlt.tipoPub, &f.economiasAlt.tipoOut};
    const QStringList servicos{u("ÁGUA"), u("ÁGUA E ESGOTO"), u("ESGOTO")};
    for (const db::Row &l : k.altCad) {
        const QString alt = l.text("alteracao");
        switch (l.integer("Tipo_AltCad")) {
        case 5: {
            const QVector<EconomiaAltCad> e = LeEconomiasAltCad(alt);
            for (int i = 0; i < 5; ++i)
                if (e[i].mostra) {
                    *econ[i] = {e[i].economia, e[i].economia};
                    *tipo[i] = {e[i].tipo, e[i].tipo};
                }
            f.altEconomias = true;
            break;
        }
        case 10:
            // The item counts as present whatever its text; the service counts as chosen only when
            // the decoded text is one of the three offered. The charge type below works the same
            // way against the window's list.
            f.servicoEscolhido = servicos.contains(TextoServicoAltCad(alt));
            f.altServico = true;
            break;
        case 11:
            f.cobrancaEscolhida = m.tiposCobranca.contains(alt.trimmed());
            f.altCobranca = true;
            break;
        default: break;
        }
    }
}

// Positional initialisation: the boxes must stay in the order of the fields of Economias, quantity
// then type for each category.
void fcEconomias(const Caixas &cx, Economias &x)
{
    x = {cx("MskEconomia_domiciliar"), cx("MskTipo_Domiciliar"), cx("MskEconomia_Comercial"), cx("MskTipo_Comercial"),
         cx("MskEconomia_Industria"),  cx("MskTipo_Industria"),  cx("MskEconomia_Publica"),   cx("MskTipo_Publica"),
         cx("MskEconomia_Outros"),     cx("MskTipo_Outros")};
}

} // namespace

FechamentoCarregado FechamentoDaCarga(db::Connection &req, db::Connection &contas, const CargaOS &k, EstadoBaixa &e,
                                      const MantidoNaJanela &m, const std::function<bool()> &desmembramento)
{
    FechamentoCarregado r;
    Fechamento &f = r.f;
    // These first values come from the state and the window, so that even a refused order returns
    // them.
    f.numOS = e.vNumOS;
    f.textoOS = m.textoOS;
    f.porEquipe = m.porEquipe;
    r.equipesDaLista = m.equipesDaLista;
    for (qint64 c : m.equipesDaLista)
        if (m.equipeMantida.contains(c))
            f.equipe << c;
    f.seguintesAtivos = true;
    Caixas cx;
    const Checagem &ch = k.checagem;
    const bool mestre = e.vPedidoLigacao && e.rsPedidoLigacao.integer("Condominio") == 3;
    // How far the check got decides what is shown. At passo 10 the request's boxes are filled but
    // not the economies; from 11 on the economies are laid over them as well, if they are to be
    // shown.
    if (ch.passo > 9 && e.vPedidoLigacao) {
        f.comMestre = mestre;
        cx.poe(k.pedido);
    }
    if (ch.passo > 10 && k.economias.mostra)
        cx.poe(k.economias);
    // Read before the refusal test, because a refused order still shows these boxes.
    fcEconomias(cx, f.economias);
    f.ligacaoMestre = cx("mskCodLigacao_HidromMestre");
    if (!ch.recusa.vazio())
        return r;

    cx.poe(k.execucao);
    f.dataExecutado = cx("MskData_OS_Executado");
    f.dataTermino = cx("MskData_OS_Termino");
    f.horaInicio = cx("mskHoraInicio");
    f.horaTermino = cx("mskHoraTermino");
    fcEquipes(req, k, e, m, r);
    // Set again without the passo test, which may have skipped it above.
    f.comMestre = mestre;
    for (const LinhaCarga &l : k.seguintes)
        f.seguintes << LeSeguinte(l.texto, int(l.codigo));
    fcHidrometro(contas, e, r);

    // Zero means no vehicle. One in the window's list is chosen; one outside it is only offered,
    // with its plate and three-digit code, and f.veiculo stays unset; one without a plate is
    // dropped.
    if (const qint64 veiculo = e.rsOS.integer("Cod_veiculo"); veiculo != 0) {
        if (m.veiculos.contains(veiculo))
            f.veiculo = veiculo;
        else if (const QString placa = PlacaVeiculo(req, veiculo); !placa.isEmpty())
            r.veiculoInativo = LinhaCarga{veiculo, TextoComCodigo(placa, 100, zeros(veiculo, 3))};
    }
    cx.poe(k.resultado);
    f.veiculoKm = cx("MskVeiculoKm");
    f.lacreHD = cx("txtLacreHD");
    f.duracao = cx("TxtDuracao");
    f.observacao = cx("txtObservacao");
    // Anything but "NÃO" counts as executed, including a choice the load did not write.
    f.executada = cx.escolha("CmbDeferimento") != u("NÃO");
    if (k.impedimento && m.impedimentos.contains(*k.impedimento))
        f.impedimento = k.impedimento;

    fcMapa(contas, e, desmembramento, cx, r);
    fcClassificacoes(k, r);
    // Each call adds to r.servicos and to the totals in `e`. A warning is kept for the clerk and
    // the remaining services are still processed.
    for (const OrcamentoCarga &l : k.servicos) {
        const Aviso a = Atualiza_Valores(req, e, r.servicos, u("Exibição"), l.codigo, l.qtde, l.valor,
                                         l.valorParcelado, {});
        if (!a.vazio())
            r.avisos << a;
    }
    // The closing's services are parsed back from the finished list lines, so this has to wait
    // until every service has been through Atualiza_Valores.
    for (const QString &l : r.servicos.linhas)
        f.servicos << LeLinhaServico(l);
    fcAltCad(k, m, r);
    f.vistoria = RespostasDaCarga(k.vistoria);
    return r;
}

RespostasVistoria RespostasDaCarga(const QVector<PerguntaCarga> &perguntas)
{
    RespostasVistoria r;
    for (const PerguntaCarga &p : perguntas) {
        // Stops instead of skipping, so line i of the answers belongs to question i. With the
        // texts "A", "", "C" the result has one line and the third question is not reached.
        if (p.pergunta.isEmpty())
            break;
        LinhaVistoria l;
        for (const QString &x : p.respostas)
            l.respostas << x;
        r.linhas << l;
    }
    return r;
}

} // namespace rq::baixa
