// The work table of the work-order listing: one row per kept order, the
// copies for additional requesters, the monthly averages, and the template.

#include "orders/supervision/listagem_os.h"

#include "common/consultas_os.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "platform/db/dinheiro.h"
#include "platform/report/relatorio.h"

#include <QHash>
#include <QStringList>

namespace rq::supervisao {

namespace {

using CamposLP = QList<QPair<QString, QVariant>>;

QString horaLPTexto(const QVariant &v) { return v.isNull() ? QString() : v.toDateTime().toString("HH:mm"); }

void insereLP(db::Connection &c, const QString &tabela, const CamposLP &campos)
{
    QStringList nomes, marcas;
    db::Binds b;
    for (const auto &[n, v] : campos) {
        nomes << n;
        marcas << "?";
        b << v;
    }
    c.exec("INSERT INTO " + tabela + " (" + nomes.join(", ") + ") VALUES (" + marcas.join(", ") + ")", b);
}

QString nomesLP(db::Connection &req, const QString &sql, const db::Binds &b, const QString &prefixo)
{
    QStringList l;
    for (const db::Row &r : req.query(sql, b))
        l << prefixo + r.text("vNome").trimmed();
    return l.isEmpty() ? QString("-") : l.join("\r\n");
}

// Street type and name, number (or S/N), complement and district.
QString enderecoLP(db::Connection &req, qint64 rua, qint64 numero, const QString &compl_)
{
    if (rua == 0)
        return {};
    const db::Rows l = req.query("SELECT l.Tipo, l.nome_logradouro, b.nome_bairro FROM " + tabContas(req, "logradouro") +
                                     " l LEFT JOIN " + tabContas(req, "bairro") +
                                     " b ON l.cod_bairro = b.cod_bairro WHERE l.cod_logradouro = ?",
                                 {rua});
    if (l.isEmpty())
        return {};
    const db::Row &r = l.front();
    return r.text("Tipo").trimmed() + " " + r.text("nome_logradouro").trimmed() + ", " +
           (numero == 0 ? QString("S/N") : zeros(numero, 5) + " ") + compl_.trimmed() + " - " +
           r.text("nome_bairro").trimmed();
}

bool passaLP(db::Connection &req, const FiltrosListagemOS &f, const db::Row &r, const QDateTime &agora,
             const PrazoOS &prazo)
{
    if (f.porMacro) {
        const qint64 lig = r.integer("cod_ligacao");
        if (lig == 0 || !req.scalar("SELECT 1 FROM " + tabContas(req, "DadosAdicionaisUsuario02") +
                                        " WHERE cod_ligacao = ? AND macro = ? LIMIT 1",
                                    {lig, f.macro.toInt()})
                             .isValid())
            return false;
    }
    if (f.porClassif && std::none_of(f.classifs.begin(), f.classifs.end(), [&](const EscolhaOS &e) {
            return e.codigo == r.integer("cod_classif");
        }))
        return false;
    if (f.porTipo && std::none_of(f.tipos.begin(), f.tipos.end(), [&](const EscolhaOS &e) {
            return e.codigo == r.integer("Tipo_requerimento");
        }))
        return false;
    const qint64 sit = r.integer("situacao");
    if (f.porSituacao && f.situacao == u("EM EXECUÇÃO") && sit == 6)
        return false;
    if (!f.adicionaVistorias && r.text("Natureza").startsWith("VISTORIA") && sit != 95 && sit != 96 && sit != 97)
        return false;
    if (f.somenteForaPrazo) {
        if (!prazo.tem || sit == 95 || sit == 96 || sit == 97)
            return false;
        if (prazo.horas ? !(agora > prazo.limite) : !(agora.date() > prazo.limite.date()))
            return false;
    }
    return true;
}

PrazoOS prazoLP(db::Connection &req, const FiltrosListagemOS &f, const db::Row &r)
{
    QDateTime ref;
    if (f.tipo == TipoListagemOS::AExecutar && r.text("emite_vistoria").left(2) != "00" &&
        !r.text("emite_vistoria").isEmpty()) {
        const QVariant m = req.scalar("SELECT MAX(data_os_termino) FROM " + tabReq(req, "OS") +
                                          " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                          "AND situacao IN ('1', '3')",
                                      {r.value("num_requerimento"), r.text("data_ref_requerimento")});
        if (!m.isNull() && m.toDateTime().isValid() && m.toDateTime().date() >= QDate(1900, 1, 1))
            ref = m.toDateTime();
    }
    if (!ref.isValid())
        ref = r.integer("situacao") == 95 ? r.dateTime("data_os_emissao") : r.dateTime("data_requerimento");
    return CalculaPrazoOS(r.text("TempoExecucao"), ref);
}

QString supervisoesLP(db::Connection &req, qint64 os, qint64 ano)
{
    QString s;
    bool primeira = true;
    for (const db::Row &p : req.query(
             "SELECT s.data, s.situacao, s.observacoes, m.nome FROM " + tabReq(req, "OS_SUPERVISAO") + " s JOIN " +
                 tabReq(req, "equipe_membro") +
                 " m ON TRIM(s.cod_supervisor) = CAST(m.cod_membro AS VARCHAR(10)) "
                 "WHERE s.num_os = ? AND s.ano_os = ? AND s.situacao > 0 ORDER BY s.indice",
             {os, ano})) {
        if (!primeira)
            s += "\r";
        primeira = false;
        s += "- " + p.dateTime("data").toString("dd/MM/yyyy HH:mm") + " - " + p.text("nome").trimmed() +
             (p.integer("situacao") == 1 ? u(" (SUPERVISIONADO/ENCAMINHADO)") : u(" (CONCLUÍDO)")) + "\r" +
             p.text("observacoes") + "\r";
    }
    return s;
}

QString afericaoLP(db::Connection &req, qint64 os, qint64 ano)
{
    QString texto;
    const db::Rows v = req.query("SELECT * FROM " + tabReq(req, "OS_Adicional02") + " WHERE num_os = ? AND ano_os = ?",
                                 {os, ano});
    if (!v.isEmpty()) {
        const auto d = [&](const char *c) { return db::Dinheiro::deVariant(v.front().value(c)); };
        const db::Dinheiro zero;
        if (d("VLc_LeituraInicial") != zero && d("VLc_LeituraFinal") != zero && d("VLp_LeituraInicial") != zero &&
            d("VLp_LeituraFinal") != zero && d("SegundoVazao") != zero) {
            db::Dinheiro vazao;
            Monta_TextoConsumo(d("VLc_LeituraInicial"), d("VLc_LeituraFinal"), d("VLp_LeituraInicial"),
                               d("VLp_LeituraFinal"), d("SegundoVazao"), vazao, texto);
        }
    }
    const db::Rows a = req.query("SELECT * FROM " + tabReq(req, "OS_Adicional06") + " WHERE num_os = ? AND ano_os = ?",
                                 {os, ano});
    if (!a.isEmpty()) {
        const auto d = [&](const char *c) { return db::Dinheiro::deVariant(a.front().value(c)); };
        texto = Testar_AfericaoHidr2(d("QminimoPerc"), d("QtransicaoPerc"), d("QnominalPerc"));
    }
    return texto;
}

// The copies for the requesters added to each listed request.
void outrosRequerentesLP(db::Connection &req, const QString &t, int &n)
{
    for (const db::Row &linha : req.query("SELECT * FROM " + t + " ORDER BY indice")) {
        const db::Rows q = req.query("SELECT * FROM " + tabReq(req, "Requerimento") +
                                         " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                     {linha.integer("valor08"), linha.text("campo11").trimmed()});
        if (q.isEmpty())
            continue;
        const db::Row &r = q.front();
        req.exec("UPDATE " + t + " SET campo10 = ?, campo09 = ? WHERE indice = ?",
                 {zeros(r.integer("cod_ligacao"), 5) + " " + r.text("nome_requerente").trimmed(),
                  enderecoLP(req, r.integer("end_servico"), r.integer("end_num_servico"), r.text("end_compl_servico")),
                  linha.value("indice")});
        const QString ref = r.text("data_ref_requerimento").trimmed();
        for (const db::Row &a : req.query("SELECT * FROM " + tabReq(req, "REQUERIMENTO_RequerenteAdicional") +
                                              " WHERE num_requerimento = ? AND data_ref_requerimento = ? ORDER BY indice",
                                          {r.value("num_requerimento"), ref})) {
            const db::Rows u_ = req.query("SELECT * FROM " + tabContas(req, "usuario") + " WHERE cod_ligacao = ?",
                                          {a.integer("cod_ligacao")});
            QString endereco;
            if (!u_.isEmpty())
                endereco = enderecoLP(req, u_.front().integer("end_imo"), u_.front().integer("num_imo"),
                                      u_.front().text("compl_imo"));
            CamposLP c;
            for (const QString &nome : linha.names())
                c << qMakePair(nome, linha.value(nome));
            const QHash<QString, QVariant> muda{
                {"indice", zeros(++n, 10)},
                {"campo01", a.dateTime("data_solicitacao").toString("dd/MM/yyyy hh:mm:ss")},
                {"campo07", QString::number(a.integer("cod_ligacao"))},
                {"campo09", endereco},
                {"campo10", "(ad. " + zeros(r.integer("num_requerimento"), 5) + "." + ref.mid(4, 2) + ref.left(4) + "-" +
                                QString::number(r.integer("dv_requerimento")) + "/" +
                                QString::number(a.integer("indice")) + ") " + zeros(a.integer("cod_ligacao"), 5) + " " +
                                a.text("nome_requerente").trimmed()},
                {"valor07", 1}};
            for (auto &[nome, valor] : c)
                if (muda.contains(nome.toLower()))
                    valor = muda.value(nome.toLower());
            insereLP(req, t, c);
        }
    }
}

void mediasLP(db::Connection &req, const QString &t)
{
    for (const db::Row &g : req.query("SELECT campo08, SUM(valor09) AS soma, COUNT(*) AS n FROM " + t + " GROUP BY campo08")) {
        const qint64 media = g.integer("n") > 0 ? g.integer("soma") / g.integer("n") : 0;
        if (g.isNull("campo08"))
            req.exec("UPDATE " + t + " SET campo07 = ? WHERE campo08 IS NULL", {HorasMinutosOS(media)});
        else
            req.exec("UPDATE " + t + " SET campo07 = ? WHERE campo08 = ?", {HorasMinutosOS(media), g.value("campo08")});
    }
    const qint64 total = req.scalar("SELECT SUM(valor09) FROM " + t).toLongLong();
    req.exec("UPDATE " + t + " SET campo14 = ?", {HorasMinutosOS(total)});
}

} // namespace

int PreencheListagemOS(db::Connection &req, const QString &tabela, const FiltrosListagemOS &f, const QDateTime &agora,
                       const std::function<void(int, int)> &progresso)
{
    const ConsultaListagemOS q = SelecaoListagemOS(req, f);
    const db::Rows linhas = req.query(q.sql, q.binds);
    const QString t = tabReq(req, tabela);
    const QString descricao = DescricaoFiltroOS(f);
    db::Transaction tr(req);
    req.exec("DELETE FROM " + t);
    int n = 0, lidas = 0;
    for (const db::Row &r : linhas) {
        if (progresso)
            progresso(++lidas, int(linhas.size()));
        const PrazoOS prazo = prazoLP(req, f, r);
        if (!passaLP(req, f, r, agora, prazo))
            continue;
        const qint64 os = r.integer("num_os"), ano = r.integer("ano_os");
        if (f.quantitativo && !f.porClassif && r.has("cod_logradouro")) {
            const db::Rows achada = req.query("SELECT indice, valor01 FROM " + t +
                                                  " WHERE campo05 = ? AND campo01 = ? AND campo03 = ? LIMIT 1",
                                              {QString::number(r.integer("Tipo_requerimento")),
                                               QString::number(r.integer("cod_bairro")),
                                               QString::number(r.integer("cod_logradouro"))});
            if (achada.isEmpty()) {
                insereLP(req, t,
                         {{"indice", zeros(++n, 10)},
                          {"campo01", QString::number(r.integer("cod_bairro"))},
                          {"campo02", r.text("nome_bairro").trimmed()},
                          {"campo03", QString::number(r.integer("cod_logradouro"))},
                          {"campo04", r.text("nome_logradouro").trimmed()},
                          {"campo05", QString::number(r.integer("Tipo_requerimento"))},
                          {"campo06", r.text("descricao").trimmed()},
                          {"valor08", r.integer("num_requerimento")},
                          {"campo11", r.text("data_ref_requerimento").trimmed()},
                          {"valor01", 1},
                          {"valor12", 1}});
            } else {
                req.exec("UPDATE " + t + " SET valor01 = ? WHERE indice = ?",
                         {db::Dinheiro::deVariant(achada.front().value("valor01")).decimos4() / 10000 + 1,
                          achada.front().value("indice")});
            }
            continue;
        }
        const QDateTime dataReq = r.dateTime("data_requerimento");
        const int duracao = f.baseTempReq
                                ? DuracaoOS(dataReq, dataReq, r.dateTime("data_os_executado"), r.dateTime("HoraInicial"))
                                : DuracaoOS(r.dateTime("data_os_executado"), r.dateTime("HoraInicial"),
                                            r.dateTime("data_os_termino"), r.dateTime("HoraFinal"));
        const QString historico = supervisoesLP(req, os, ano);
        QStringList classificacoes;
        for (const db::Row &c : req.query("SELECT descricao FROM " + tabReq(req, "OS_CadClassif") +
                                              " WHERE cod_classif IN (SELECT cod_classif FROM " +
                                              tabReq(req, "OS_Classif") + " WHERE num_os = ? AND ano_os = ?) "
                                                                          "ORDER BY descricao",
                                          {os, ano}))
            classificacoes << c.text("descricao").trimmed().toUpper();
        QString equipes, membros;
        if (f.exibirEquipe) {
            const QString base = " FROM " + tabReq(req, "EQUIPE") + " e JOIN " + tabReq(req, "OS_EQUIPE") +
                                 " oe ON e.cod_equipe = oe.cod_equipe";
            equipes = nomesLP(req, "SELECT DISTINCT e.descricao AS vNome" + base + " WHERE oe.num_os = ? AND oe.ano_os = ?",
                              {os, ano}, {});
            membros = nomesLP(req,
                              "SELECT DISTINCT em.nome AS vNome" + base + " JOIN " + tabReq(req, "equipe_membro") +
                                  " em ON oe.cod_membro_exec = em.cod_membro WHERE oe.num_os = ? AND oe.ano_os = ?",
                              {os, ano}, "- ");
        }
        QString mes;
        if (f.quebrarMes)
            mes = (prazo.tem ? prazo.referencia : dataReq).toString("yyyyMM");
        ++n;
        CamposLP c{
            {"indice", zeros(n, 10)},
            {"campo01", dataReq.toString("dd/MM/yyyy hh:mm:ss")},
            {"campo02", prazo.texto()},
            {"campo03", AtrasoOS(prazo, int(r.integer("situacao")), agora)},
            {"campo04", f.baseTempReq ? dataReq.toString("HH:mm") : horaLPTexto(r.value("HoraInicial"))},
            {"campo05", f.baseTempReq ? horaLPTexto(r.value("HoraInicial")) : horaLPTexto(r.value("HoraFinal"))},
            {"valor09", duracao},
            {"campo13", HorasMinutosOS(duracao)},
            {"valor06", os},
            {"valor11", ano},
            {"valor13", r.integer("dv_os")},
            {"valor07", r.integer("cod_ligacao")},
            {"valor08", r.integer("num_requerimento")},
            {"campo11", r.text("data_ref_requerimento").trimmed()},
            {"valor12", 1},
            {"campo06", historico.isEmpty() ? "N" : "S"},
            {"memo02", f.exibirSupervisoes ? historico : QString()},
            {"campo08", mes},
            {"valor10", 0},
            {"valor25", classificacoes.isEmpty() ? 0 : 1},
            {"memo03", classificacoes.join(", ")},
            {"campo09", afericaoLP(req, os, ano)},
            {"campo10", equipes},
            {"memo04", membros},
            {"valor14", f.exibirTipoReq ? 1 : 0},
            {"memo05", (f.exibirTipoReq ? r.text("descricao") : r.text("Natureza")).trimmed()},
        };
        if (n == 1)
            c << qMakePair(QString("memo01"),
                           QVariant(descricao + (f.baseTempReq
                                                     ? u("  - Duração: 'Data do requerimento' x 'início execução do serviço'")
                                                     : u("  - Duração: 'inicio execução do serviço' x 'final execução do serviço'"))));
        insereLP(req, t, c);
    }
    // The averages count each order once, before the copies, whose campo07
    // holds the added requester's connection.
    if (!f.quantitativo && f.tipo != TipoListagemOS::ResumoMateriais && f.tipo != TipoListagemOS::MatDetOS)
        mediasLP(req, t);
    if (f.tipo == TipoListagemOS::OutrosRequerentes)
        outrosRequerentesLP(req, t, n);
    tr.commit();
    if (f.quantitativo)
        return n;
    if (f.tipo == TipoListagemOS::ResumoMateriais)
        return ResumoMateriaisOS(req, tabela, descricao);
    if (f.tipo == TipoListagemOS::MatDetOS)
        return DetalheMateriaisOS(req, tabela, descricao);
    return n;
}

QString ModeloListagemOS(const FiltrosListagemOS &f)
{
    if (f.quantitativo)
        return "\\oslistagemQuantitativo.rpt";
    switch (f.tipo) {
    case TipoListagemOS::AExecutar: return "\\oslistagemaexec.rpt";
    case TipoListagemOS::OutrosRequerentes: return "\\oslistagemcommaisrequerentes.rpt";
    case TipoListagemOS::Controle: return "\\oslistagemcontrole.rpt";
    case TipoListagemOS::ResumoMateriais: return "\\oslistagemResumoMat.rpt";
    case TipoListagemOS::MatDetOS: return "\\oslistagemDetalheMatOS.rpt";
    case TipoListagemOS::Executadas: break;
    }
    return f.exibirEquipe ? "\\oslistagem_equipe.rpt" : "\\oslistagem.rpt";
}

void ConfiguraRelatorioListagemOS(rpt::Relatorio &r, const QString &tabela, const FiltrosListagemOS &f)
{
    const Estado &e = estado();
    const QString R = e.NomeBancodeDados_Requerimento, A = e.NomeBancodeDados_Contas;
    r.setReportFileName(e.DirExe_Requerimento + ModeloListagemOS(f));
    for (int i = 0; i < rpt::kIndices; ++i) {
        r.setFormula(i, QString());
        r.setSortField(i, QString());
        r.setDataFile(i, QString());
    }
    const bool padrao = !f.quantitativo && f.tipo != TipoListagemOS::ResumoMateriais && f.tipo != TipoListagemOS::MatDetOS;
    if (!padrao) {
        r.setDataFile(0, Monta_NomeTabela(A, "CONTROLEIMPRESSAO"));
        r.setDataFile(1, Monta_NomeTabela(R, tabela));
        r.setFormula(1, f.quantitativo ? "Cabecalho_OrdemListagem = 'Quantitativo por bairro/logradouro'"
                                       : "Cabecalho_OrdemListagem = ''");
        Conecta_Relatorio(r);
        return;
    }
    const QStringList arquivos{Monta_NomeTabela(R, "OS"),          Monta_NomeTabela(A, "CONTROLEIMPRESSAO"),
                               Monta_NomeTabela(R, "REQUERIMENTO"), Monta_NomeTabela(R, "TIPO_REQUERIMENTO"),
                               Monta_NomeTabela(A, "LOGRADOURO"),   Monta_NomeTabela(A, "BAIRRO"),
                               Monta_NomeTabela(R, tabela)};
    for (int i = 0; i < arquivos.size(); ++i)
        r.setDataFile(i, arquivos[i]);
    struct Ordem {
        const char *campo0, *campo1, *titulo;
    };
    static const Ordem ordens[] = {
        {"+{os.ano_os}", "+{os.num_os}", "Por número de OS"},
        {"+{os.data_os_emissao}", "", "Por data de emissão"},
        {"+{os.data_os_termino}", "", "Por data de execução"},
        {"+{os.data_ref_requerimento}", "+{os.num_requerimento}", "Por número de requerimento"},
        {"+{requerimento.data_requerimento}", "", "Por data de requerimento"},
        {"+{LOGRADOURO.nome_logradouro}", "+{REQUERIMENTO.end_num_servico}", "Por logradouro"},
        {"+{BAIRRO.nome_bairro}", "", "Por bairro"},
    };
    const Ordem &o = ordens[int(f.ordem)];
    r.setSortField(0, o.campo0);
    r.setSortField(1, o.campo1);
    r.setFormula(1, "Cabecalho_OrdemListagem = '" + u(o.titulo) + "'");
    r.setFormula(2, f.somenteForaPrazo ? "Cabecalho_Filtro= 'OS em atraso'" : "");
    Conecta_Relatorio(r);
    r.setSubreportToChange("DadosAdicionaisUsuario11");
    r.setSelectionFormula("{DadosAdicionaisUsuario11.Num_Requerimento} = {?Pm-OS.num_requerimento} and "
                          "{DadosAdicionaisUsuario11.Data_ref_requerimento} = {?Pm-OS.data_ref_requerimento} and "
                          "{DadosAdicionaisUsuario11.Tipo_reg} = 1");
    r.setFormula(1, QString());
    r.setDataFile(0, Monta_NomeTabela(A, "DADOSADICIONAISUSUARIO11"));
    for (int i = 1; i <= 6; ++i)
        r.setDataFile(i, QString());
    Conecta_Relatorio(r);
    r.setSubreportToChange(QString());
}

} // namespace rq::supervisao
