#include "requests/misc/gravacao.h"

#include "common/avisos.h"
#include "common/camposfixos.h"
#include "common/codigobarras.h"
#include "common/estado/estado.h"
#include "common/gatilhos.h"
#include "common/guias.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/common/endereco_personalizado.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <stdexcept>

namespace rq::diversos {

namespace {

const QString kLiberacaoOS = QString::fromUtf8("* Liberação da OS");

// num / den ten-thousandths rounded to cents, half away from zero.
db::Dinheiro centavosGrav(__int128 num, __int128 den)
{
    const bool neg = (num < 0) != (den < 0);
    if (num < 0)
        num = -num;
    if (den < 0)
        den = -den;
    const __int128 q = (2 * num + den * 100) / (2 * den * 100);
    return db::Dinheiro::deDecimos4(qint64(neg ? -q : q) * 100);
}

QString ouBrancoGrav(const QString &t)
{
    const QString a = t.trimmed();
    return a.isEmpty() ? QString(" ") : a;
}

QDate dataGrav(const QString &texto)
{
    const QString d = Somente_Numeros(texto);
    return d.size() == 8 ? QDate(d.mid(4, 4).toInt(), d.mid(2, 2).toInt(), d.left(2).toInt()) : QDate();
}

QVariant dataOuZeroGrav(const QString &texto)
{
    const QDate d = dataGrav(texto);
    return d.isValid() ? QVariant(d.startOfDay()) : QVariant(kDataZeroServidor);
}

QString doisGrav(const QString &t, int n)
{
    return t.trimmed().isEmpty() ? zeros(0, n) : zeros(fixo::ValorNumerico(t), n);
}

void modoRequerimento(db::Connection &c, const DadosRequerimento &d)
{
    const QString ref = d.dataRefRequerimento.trimmed();
    const db::Rows atual = c.query("SELECT data_requerimento, observacaoreq FROM Requerimento "
                                   "WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                   {d.numRequerimento, ref});
    if (atual.isEmpty())
        throw std::runtime_error(u("Requerimento não encontrado para gravação. Verifique...!").toStdString());

    // The notes of a forced cut or reconnection lead the observation once.
    const QString notas = NotasForcadas(d.religacaoForcada, d.corteForcado, d.situacaoUsuario);
    QString obsReq = d.observacaoReq.trimmed();
    if (!notas.isEmpty() && !obsReq.startsWith(notas))
        obsReq = (notas + obsReq).trimmed();
    // Other windows trust this marker as a release they wrote.
    if (obsReq.startsWith(kLiberacaoOS) && !atual.front().text("observacaoreq").startsWith(kLiberacaoOS))
        throw std::runtime_error(
            u("A observação do requerimento não pode começar com \"* Liberação da OS\". Verifique...!").toStdString());

    const QDate digitada = dataGrav(d.dataRequerimento);
    if (!digitada.isValid())
        throw std::runtime_error(u("Data inválida...!").toStdString());
    QVariant dataReq = QDateTime(digitada, QTime::currentTime().addMSecs(-QTime::currentTime().msec()));
    if (!atual.front().isNull("data_requerimento") &&
        ParaDataHora(atual.front().value("data_requerimento")).date() == digitada)
        dataReq = atual.front().value("data_requerimento");

    const int tipoCobranca = TipoCobrancaGravado(d);
    const bool semCobrancaPropria = d.cobrancaNoPrincipal && d.abaServicosVisivel && !d.servicoPrincipal;
    const db::Dinheiro desconto =
        semCobrancaPropria ? db::Dinheiro() : LeValor(d.descontoTexto).value_or(db::Dinheiro());
    QString observacao = ouBrancoGrav(d.observacao) + (d.codLigacao > 0 ? Busca_ObsConta(qint32(d.codLigacao)) : QString());
    const QString deferimento = d.deferimentoTexto == "SIM" ? "S" : d.deferimentoTexto == u("NÃO") ? "N" : "I";

    QStringList colunas{"Cod_ligacao", "Tipo_requerimento", "nome_requerente", "end_requerente",
                        "end_num_requerente", "end_compl_requerente", "telefone_celular_requerente",
                        "EmailRequerente", "telefone", "telefone_celular", "Telefone_Comercial", "doc_Rg", "Doc_CIC",
                        "Doc_CNPJ", "Email", "telefone_prop", "telefone_celular_prop", "Telefone_Comercial_prop",
                        "doc_rg_prop", "doc_cic_prop", "doc_cnpj_prop", "Email_Prop", "documentos_apresentados",
                        "end_servico", "end_num_servico", "end_compl_servico", "end_servico_lado_direito",
                        "end_servico_lado_esquerdo", "mapa_cadastral", "Observacao", "possui_ligacao",
                        "data_requerimento", "Num_Protocolo", "deferimento", "deferimento_data", "observacaoReq",
                        "observacaoConta", "data_agendamentoOS", "Tipo_Cobranca", "desconto", "parcelas",
                        "Obs_conta_usuario", "Bloqueia_NovaVistoria"};
    db::Binds valores{d.codLigacao,
                      d.codRequerimento,
                      d.nomeRequerente.trimmed(),
                      d.endRequerente,
                      d.endNumRequerente,
                      ouBrancoGrav(d.endComplRequerente),
                      ouBrancoGrav(d.celular),
                      ouBrancoGrav(d.email),
                      ouBrancoGrav(d.telefone),
                      " ",
                      " ",
                      ouBrancoGrav(d.rg),
                      CpfPontuado(d.cpf),
                      CnpjPontuado(d.cnpj),
                      " ",
                      " ",
                      " ",
                      " ",
                      " ",
                      " ",
                      " ",
                      " ",
                      ouBrancoGrav(d.documentos),
                      d.endServico,
                      d.endNumServico,
                      ouBrancoGrav(d.endComplServico),
                      d.ladoDireito,
                      d.ladoEsquerdo,
                      MapaCadastral(d),
                      observacao,
                      d.modoLink || d.possuiLigacao ? "S" : "N",
                      dataReq,
                      d.numProtocolo,
                      deferimento,
                      dataOuZeroGrav(d.deferimentoData),
                      ouBrancoGrav(obsReq),
                      ouBrancoGrav(d.observacaoConta),
                      dataOuZeroGrav(d.dataAgendamento),
                      tipoCobranca,
                      desconto.paraBanco(),
                      LeParcelas(d.parcelasTexto),
                      d.obsContaUsuario.left(50).trimmed(),
                      "N"};
    if (const auto os = OSConfirmada(d)) {
        colunas << "OSconfirmada";
        valores << *os;
    }
    c.exec("UPDATE Requerimento SET " + colunas.join(" = ?, ") +
               " = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
           valores + db::Binds{d.numRequerimento, ref});
    requests::GravaEnderecoPersonalizado(c, d.numRequerimento, ref, 2, 2, d.codLigacao, d.arrayEndRequerente);
    requests::GravaEnderecoPersonalizado(c, d.numRequerimento, ref, 1, 1, d.codLigacao, d.arrayEndServico);
}

void modoOrcamento(db::Connection &c, const DadosRequerimento &d)
{
    const QString ref = d.dataRefRequerimento.trimmed();
    const db::Dinheiro entrada = LeValor(d.valorEntradaTexto).value_or(db::Dinheiro());
    const db::Dinheiro aPagar = LeValor(d.valorAPagarTexto).value_or(db::Dinheiro());
    const db::Dinheiro percentual = PercentualEntrada(entrada, aPagar);
    const db::Dinheiro desconto = LeValor(d.descontoTexto).value_or(db::Dinheiro());
    const int parcelas = LeParcelas(d.parcelasTexto);
    for (const QString &texto : d.linhasOrcamento) {
        const LinhaOrcamento l = LeLinha(texto);
        if (l.tipoRequerimento != d.codRequerimento && !d.cobrancaNoPrincipal)
            continue;
        const ValoresLinha v =
            parcelas > 0 ? Define_Valor(l.valor, percentual, d.tipoCobrancaTexto, desconto, parcelas) : ValoresLinha{};
        const db::Binds chave{d.numRequerimento, ref, l.codigo};
        if (c.scalar("SELECT 1 FROM Orcamento WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                     "AND cod_servico_e_outros = ? AND origem = 1",
                     chave)
                .isValid())
            continue;
        c.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, num_os, "
               "ano_os, qtde, valor, Valor_PrimeiraParc, valor_parcelado, Situacao, cod_tipo_ligacao) "
               "VALUES (?, ?, ?, 1, 0, 0, ?, ?, ?, ?, 0, 0)",
               chave + db::Binds{l.qtde.paraBanco(), l.valor.paraBanco(), v.primeira.paraBanco(),
                                 v.parcelada.paraBanco()});
    }
}

void modoProtocolo(db::Connection &c, const DadosRequerimento &d)
{
    const QString ano = d.dataRefRequerimento.trimmed().left(4);
    if (c.scalar("SELECT 1 FROM Protocolo WHERE num_protocolo = ? AND ano_protocolo = ?", {d.numProtocolo, ano.toInt()})
            .isValid())
        return;
    // The locality of the requester's street (the combo line's positions
    // fall across district and locality).
    QString localidade = " ";
    if (d.endRequerente > 0) {
        const QString l = c.scalar("SELECT loc.Nome_Localidade FROM " + tabContas(c, "Logradouro") + " l INNER JOIN " +
                                       tabContas(c, "Bairro") + " b ON b.cod_bairro = l.cod_bairro INNER JOIN " +
                                       tabContas(c, "Localidade") +
                                       " loc ON loc.cod_localidade = b.cod_localidade WHERE l.cod_logradouro = ?",
                                   {d.endRequerente})
                              .toString()
                              .trimmed();
        if (!l.isEmpty())
            localidade = l;
    }
    const QString especie = d.especie.toUpper().trimmed();
    c.exec("INSERT INTO Protocolo (num_protocolo, ano_protocolo, data_recebimento, Localidade, remetente, Especie, "
           "roteiro, Prefixo_num, data_correspondencia, Assunto) VALUES (?, ?, ?, ?, ?, ?, ' ', ?, ?, ?)",
           {d.numProtocolo, ano.toInt(), dataOuZeroGrav(d.dataRequerimento), localidade,
            d.nomeRequerente.left(34).toUpper().trimmed(), especie, zeros(d.numRequerimento, 5) + "-" + ano,
            QDate::currentDate().startOfDay(), especie});
}

void modoRevisao(db::Connection &c, const DadosRequerimento &d)
{
    auto valor = [](const QString &linha, int inicio) {
        return LeValor(fixo::Pedaco(linha, inicio, 8) + "," + fixo::Pedaco(linha, inicio + 9, 2))
            .value_or(db::Dinheiro())
            .paraBanco();
    };
    for (const QString &linha : d.revisoesSelecionadas) {
        const QString data = fixo::Pedaco(linha, 84, 10);
        const QDate dt = QDate::fromString(data, "dd/MM/yyyy");
        c.exec("INSERT INTO OS_Adicional05 (num_Requerimento, data_ref_Requerimento, Num_guia, LeituraOcorCons, "
               "dt_leitura, vr_agua, vr_esgoto, Vr_Multa, Vr_Outros) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {d.numRequerimento, d.dataRefRequerimento.trimmed(),
                fixo::Pedaco(linha, 1, 5) + fixo::Pedaco(linha, 7, 6) + fixo::Pedaco(linha, 14, 1),
                fixo::Pedaco(linha, 64, 20),
                data == QString(10, '0') || !dt.isValid() ? kDataZeroServidor : dt.startOfDay(), valor(linha, 94),
                valor(linha, 105), valor(linha, 116), valor(linha, 127)});
    }
}

void falhaGrav(const QString &texto)
{
    throw std::runtime_error(texto.toStdString());
}

// The slip's payment codes, written into its row; `codBarras` is the
// bank-slip code the row holds already.
void codigosGuiaGrav(db::Connection &c, const GuiaGravada &s, const QString &codBarras)
{
    DadosFichaComp f = Limpa_DadosFichaComp();
    f.Tipo = 5;
    f.Indice = s.indice;
    f.Num_guia = s.numero;
    f.Data_ref = s.dataRef;
    f.ValorGuia = s.valor;
    f.DataEmissao = QDate::currentDate();
    f.DataVencimento = s.vencimento;
    f.dv_guia = s.dv;
    f.GuiaCodBarras = codBarras.trimmed();
    if (!Grava_CodigosGuia(f, &c))
        falhaGrav(u("Não foi possível gerar o código de barras da conta ") + QString::number(s.indice) +
                  u(" do requerimento. Verifique...! Processo interrompido."));
}

// Rows of one table in as few statements as the bind limits allow; `uma`
// is a row's value list with `porLinha` placeholders.
void insereVariasGrav(db::Connection &c, const QString &inicio, const QString &uma, int porLinha,
                      const db::Binds &valores)
{
    constexpr int kLinhasPorVez = 90; // 90 × 10 values stay under SQLite's oldest limit of 999
    const int linhas = int(valores.size()) / porLinha;
    for (int de = 0; de < linhas; de += kLinhasPorVez) {
        const int n = qMin(kLinhasPorVez, linhas - de);
        c.exec(inicio + " VALUES " + QStringList(n, uma).join(", "), valores.mid(de * porLinha, n * porLinha));
    }
}

// The slips are worked out in memory first and written with a handful of
// statements per request: a save of many instalments must not cost a round
// trip per slip line.
void modoContas(db::Connection &c, const DadosRequerimento &d, Gravacao &g)
{
    const int parcelas = LeParcelas(d.parcelasTexto);
    if (parcelas == 0)
        return;
    const QString ref = d.dataRefRequerimento.trimmed();
    const QString tipo = d.tipoCobrancaTexto.trimmed();
    const bool varias = tipo == TextoCobranca(1) && QStringList{"B", "X", "V"}.contains(d.emiteConta.trimmed());
    const int n = varias ? parcelas : 1;
    const QDate primeira = dataGrav(d.vencimentoTexto);
    if (!primeira.isValid())
        falhaGrav(u("Data inválida...!"));
    // The guide number holds five digits of the request and two of the slip.
    if (d.numRequerimento > 99999 || g.indiceGuia + n > 99)
        falhaGrav(u("O número do requerimento ou da conta não cabe no número da guia. Verifique...! Processo "
                    "interrompido."));
    // The slip's own codes are written below: the slip-number triggers stay
    // off for the save's transaction.
    if (estado().TriggerSeqConta == "S")
        DesligaTriggerSeqConta(c, SeqContaEspelhoContaReq, true);

    struct Linha {
        qint64 codigo;
        db::Dinheiro orcado, primeira, parcelada, cobrado;
    };
    QVector<Linha> linhas;
    const db::Binds req{d.numRequerimento, ref};
    for (const db::Row &r : c.query("SELECT cod_servico_e_outros, valor, Valor_PrimeiraParc, valor_parcelado "
                                    "FROM Orcamento WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                    "AND origem = 1 ORDER BY cod_servico_e_outros",
                                    req))
        linhas.push_back({r.integer("cod_servico_e_outros"), db::Dinheiro::deVariant(r.value("valor")),
                          db::Dinheiro::deVariant(r.value("Valor_PrimeiraParc")),
                          db::Dinheiro::deVariant(r.value("valor_parcelado")), {}});
    if (linhas.isEmpty()) {
        g.indiceGuia += n;
        return;
    }
    // What the request holds already (an update writes over its earlier slips).
    QSet<int> espelhosAntes, faturadosAntes;
    for (const db::Row &r : c.query("SELECT indice FROM Espelho_conta WHERE num_requerimento = ? AND "
                                    "data_ref_requerimento = ? AND tipo = 5",
                                    req))
        espelhosAntes.insert(int(r.integer("indice")));
    QSet<QPair<int, qint64>> faturamento;  // slip and service of type 5
    QSet<qint64> servicosFaturados;          // a service billed on any slip
    for (const db::Row &r : c.query("SELECT tipo, indice, cod_servico FROM Faturamento WHERE num_requerimento = ? "
                                    "AND data_ref_requerimento = ?",
                                    req)) {
        servicosFaturados.insert(r.integer("cod_servico"));
        if (r.integer("tipo") == 5) {
            faturamento.insert({int(r.integer("indice")), r.integer("cod_servico")});
            faturadosAntes.insert(int(r.integer("indice")));
        }
    }

    struct Fatura {
        int indice;
        qint64 codigo;
        db::Dinheiro valor;
        QDate vencimento;
        QString complemento, situacao;
    };
    QVector<Fatura> faturas;
    const int primeiroIndice = g.indiceGuia + 1;
    for (int i = 1; i <= n; ++i) {
        const int indice = ++g.indiceGuia;
        GuiaGravada s;
        s.numero = d.numRequerimento;
        s.dataRef = ref;
        s.indice = indice;
        s.vencimento = ForaDoFimDeSemana(VencimentoParcela(primeira, i, d.manterVencimento));
        s.dv = Calcula_DVGuia(QString("5") + zeros(indice, 2) + zeros(d.numRequerimento, 5) + ref.right(2) +
                              ref.left(4));
        for (Linha &l : linhas) {
            const db::Dinheiro v = i == 1 ? l.primeira : l.parcelada;
            s.valor += v;
            if (faturamento.contains({indice, l.codigo}))
                falhaGrav(u("Erro ao gravar faturamento (faturamento já existente). Processo interrompido...!"));
            faturamento.insert({indice, l.codigo});
            const QString situacao = !d.atualizando                      ? QString("1")
                                     : servicosFaturados.contains(l.codigo) ? QString("2")
                                                                             : QString("I");
            servicosFaturados.insert(l.codigo);
            faturas.push_back({indice, l.codigo, v, s.vencimento, zeros(i, 2) + "/" + zeros(parcelas, 3), situacao});
            l.cobrado += v;
        }
        g.guias.push_back(s);
    }
    // The last slip takes what the rounding of the instalments left over.
    const db::Dinheiro antesDaCorrecao = g.guias.back().valor;
    bool corrigiu = false;
    if (n > 1)
        for (const Linha &l : linhas) {
            const db::Dinheiro diferenca = l.cobrado - l.orcado;
            if (diferenca.zero())
                continue;
            for (Fatura &f : faturas)
                if (f.indice == g.indiceGuia && f.codigo == l.codigo)
                    f.valor -= diferenca;
            g.guias.back().valor -= diferenca;
            corrigiu = true;
        }

    c.exec("UPDATE Orcamento SET Situacao = 1 WHERE num_requerimento = ? AND data_ref_requerimento = ? "
           "AND origem = 1",
           req);
    db::Binds novos;
    for (int k = 0; k < n; ++k) {
        const GuiaGravada &s = g.guias[g.guias.size() - n + k];
        if (espelhosAntes.contains(s.indice))
            c.exec("UPDATE Espelho_conta SET valor = valor + ? WHERE num_requerimento = ? AND "
                   "data_ref_requerimento = ? AND tipo = 5 AND indice = ?",
                   {s.valor.paraBanco(), d.numRequerimento, ref, s.indice});
        else
            novos << d.numRequerimento << ref << s.indice << s.dv << s.valor.paraBanco()
                  << s.vencimento.startOfDay() << kDataZeroServidor << kDataZeroServidor;
    }
    insereVariasGrav(c,
                     "INSERT INTO Espelho_conta (num_requerimento, data_ref_requerimento, indice, dv_guia, valor, "
                     "dt_venc, Dt_pagto, dt_credito, tipo, Cod_banco, Cod_agencia, lote, sequencia, situacao)",
                     "(?, ?, ?, ?, ?, ?, ?, ?, 5, 0, 0, 0, 0, '0')", 8, novos);
    db::Binds linhasFat;
    for (const Fatura &f : faturas)
        linhasFat << d.numRequerimento << ref << f.indice << f.codigo << f.valor.paraBanco()
                  << f.vencimento.startOfDay() << f.complemento << f.situacao;
    insereVariasGrav(c,
                     "INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, indice, cod_servico, valor, "
                     "dt_venc, complemento, situacao, tipo)",
                     "(?, ?, ?, ?, ?, ?, ?, ?, 5)", 8, linhasFat);
    const GuiaGravada &ultima = g.guias.back();
    // A slip that was there before (or billed under other services) is
    // summed from what it bills.
    if (corrigiu && (espelhosAntes.contains(ultima.indice) || faturadosAntes.contains(ultima.indice)))
        c.exec("UPDATE Espelho_conta SET valor = (SELECT SUM(f.valor) FROM Faturamento f WHERE f.num_requerimento = "
               "Espelho_conta.num_requerimento AND f.data_ref_requerimento = Espelho_conta.data_ref_requerimento AND "
               "f.tipo = 5 AND f.indice = Espelho_conta.indice) WHERE num_requerimento = ? AND "
               "data_ref_requerimento = ? AND tipo = 5 AND indice = ?",
               {d.numRequerimento, ref, ultima.indice});

    QHash<int, QString> codBarras;
    for (const db::Row &r : c.query("SELECT indice, GuiaCodBarras FROM Espelho_conta WHERE num_requerimento = ? AND "
                                    "data_ref_requerimento = ? AND tipo = 5 AND indice >= ?",
                                    req + db::Binds{primeiroIndice}))
        codBarras.insert(int(r.integer("indice")), r.text("GuiaCodBarras"));
    for (int k = 0; k < n; ++k) {
        GuiaGravada s = g.guias[g.guias.size() - n + k];
        const bool ultimaCorrigida = corrigiu && k == n - 1;
        // The bank registers the slip with the value first written; the codes
        // follow the corrected one.
        if (ultimaCorrigida)
            s.valor = antesDaCorrecao;
        codigosGuiaGrav(c, s, codBarras.value(s.indice));
        if (ultimaCorrigida) {
            const db::Rows r = c.query("SELECT GuiaCodBarras FROM Espelho_conta WHERE num_requerimento = ? AND "
                                       "data_ref_requerimento = ? AND tipo = 5 AND indice = ?",
                                       req + db::Binds{s.indice});
            codigosGuiaGrav(c, ultima, r.isEmpty() ? QString() : r.front().text("GuiaCodBarras"));
        }
    }
}

} // namespace

QDate VencimentoParcela(const QDate &primeira, int parcela, bool manter)
{
    if (manter || parcela <= 1)
        return primeira;
    const QDate mes = QDate(primeira.year(), primeira.month(), 1).addMonths(parcela - 1);
    return QDate(mes.year(), mes.month(), qMin(primeira.day(), mes.daysInMonth()));
}

QDate ForaDoFimDeSemana(const QDate &d)
{
    if (d.dayOfWeek() == Qt::Saturday)
        return d.addDays(2);
    if (d.dayOfWeek() == Qt::Sunday)
        return d.addDays(1);
    return d;
}

QString MapaCadastral(const DadosRequerimento &d)
{
    if (!d.mapaMarcado)
        return "  " + QString(14, '0');
    const QString zona = d.zona.trimmed().leftJustified(2, ' ', true);
    if (d.tipoRotaLeit.trimmed() == "1")
        return zona + doisGrav(d.rota, 2) + QString(8, '0') + doisGrav(d.sequencia, 4);
    auto umGrav = [](const QString &t) { return t.trimmed().isEmpty() ? QString(" ") : t.trimmed().left(1); };
    return zona + doisGrav(d.rota, 2) + doisGrav(d.setor, 2) + doisGrav(d.quadra, 2) + umGrav(d.subQuadra) +
           doisGrav(d.lote, 2) + umGrav(d.subLote) + doisGrav(d.unidade, 4);
}

QString NotasForcadas(bool religacaoForcada, bool corteForcado, const QString &situacaoUsuario)
{
    const QString situacao = situacaoUsuario == "P" ? u("*desligado a pedido*. ") : u("*cortado   por  FPG*. ");
    QString notas;
    if (religacaoForcada)
        notas = u("*Obs.: Está sendo efetuado um requerimento para Religação    de um usuário que está com situação ") +
                situacao;
    if (corteForcado)
        notas = u("*Obs.: Está sendo efetuado um requerimento para desligamento de um usuário que está com situação ") +
                situacao + notas;
    return notas;
}

std::optional<QString> OSConfirmada(const DadosRequerimento &d)
{
    auto escolha = [&]() -> std::optional<QString> {
        if (d.osConfirmadaTexto == "SIM")
            return QString("S");
        if (d.osConfirmadaTexto == u("NÃO"))
            return QString("N");
        if (d.osConfirmadaTexto == "SIM - VISTORIA")
            return QString("Y");
        return std::nullopt;
    };
    auto pagamento = [&]() -> std::optional<QString> {
        if (d.cobrancaNoPrincipal && !d.valorAPagarTexto.trimmed().isEmpty()) {
            const QString t = d.tipoCobrancaTexto.trimmed();
            if ((t == TextoCobranca(2) || t == TextoCobranca(1)) &&
                LeValor(d.valorAPagarTexto).value_or(db::Dinheiro()) > db::Dinheiro())
                return QString("N");
        }
        return escolha();
    };
    if (d.emiteOS != "S")
        return escolha();
    if (d.executarOrdem && d.servicosSolicitados > 1) {
        if (d.ordemAutorizadaSupervisor || d.indiceServico != 0)
            return QString("N");
    }
    return pagamento();
}

int TipoCobrancaGravado(const DadosRequerimento &d)
{
    if (d.cobrancaNoPrincipal && d.abaServicosVisivel && !d.servicoPrincipal)
        return 0;
    const QString t = d.tipoCobrancaTexto.trimmed();
    for (int i : {0, 2, 3})
        if (t == TextoCobranca(i))
            return i;
    return 1;
}

QString CpfPontuado(const QString &texto)
{
    const QString n = Somente_Numeros(texto);
    if (n.isEmpty())
        return " ";
    const QString d = n.rightJustified(11, '0');
    return d.left(3) + "." + d.mid(3, 3) + "." + d.mid(6, 3) + "-" + d.mid(9, 2);
}

QString CnpjPontuado(const QString &texto)
{
    const QString n = Somente_Numeros(texto);
    if (n.isEmpty())
        return " ";
    const QString d = n.rightJustified(14, '0');
    return d.left(2) + "." + d.mid(2, 3) + "." + d.mid(5, 3) + "/" + d.mid(8, 4) + "-" + d.mid(12, 2);
}

db::Dinheiro PercentualEntrada(db::Dinheiro entrada, db::Dinheiro aPagar)
{
    if (aPagar.zero())
        return {};
    __int128 n = __int128(entrada.decimos4()) * 1000000;
    __int128 den = aPagar.decimos4();
    const bool neg = (n < 0) != (den < 0);
    if (n < 0)
        n = -n;
    if (den < 0)
        den = -den;
    const __int128 q = (2 * n + den) / (2 * den);
    return db::Dinheiro::deDecimos4(qint64(neg ? -q : q));
}

ValoresLinha Define_Valor(db::Dinheiro valor, db::Dinheiro percentualEntrada, const QString &tipoCobranca,
                          db::Dinheiro desconto, int parcelas)
{
    ValoresLinha r;
    r.parcelada = valor;
    const QString t = tipoCobranca.trimmed();
    const __int128 v = valor.decimos4(), e = percentualEntrada.decimos4(), cem = 1000000; // 100 %
    const __int128 semDesconto = cem - desconto.decimos4();
    if (t == TextoCobranca(1) || t == TextoCobranca(3)) {
        if (desconto > db::Dinheiro()) {
            r.parcelada = e > 0 ? centavosGrav(v * semDesconto * (cem - e), cem * cem)
                                : centavosGrav(v * semDesconto, cem);
            r.primeira = centavosGrav(v * semDesconto * e, cem * cem);
        } else {
            if (e != 0 && e != cem)
                r.parcelada = centavosGrav(v * (cem - e), cem);
            r.primeira = centavosGrav(v * e, cem);
        }
        r.parcelada = DivideCentavos(r.parcelada, parcelas > 1 ? parcelas - 1 : 1);
    } else if (t == TextoCobranca(2)) {
        r.parcelada = r.primeira = centavosGrav(v * semDesconto, cem);
    }
    return r;
}

void Atualiza_campos(db::Connection &c, int modo, const DadosRequerimento &d, Gravacao &g)
{
    switch (modo) {
    case 1: modoRequerimento(c, d); break;
    case 2: modoOrcamento(c, d); break;
    case 3: modoProtocolo(c, d); break;
    case 4: modoContas(c, d, g); break;
    case 5: modoRevisao(c, d); break;
    default: break;
    }
}

void Atualiza_campos(db::Connection &c, int modo, const DadosRequerimento &d)
{
    Gravacao g;
    Atualiza_campos(c, modo, d, g);
}

} // namespace rq::diversos
