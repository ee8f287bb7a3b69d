/*
 * Puts in place the rows the system expects to find in its databases and checks that the databases
 * can be used. Cria_DadosInstalacao works on a connection handed to it and lets failures reach its
 * caller; the checks use the connections held in estado() and run their database work inside
 * Protecao, which turns a failure into a false result. Both the installation and
 * TabControle_Verifica create the parameter row through insereControle, from one list of defaults.
 * The inserts skip rows that already exist, so running them again overwrites nothing.
 */
#include "shell/controle.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"

#include <QStringList>
#include <algorithm>
#include <QVariant>
#include <utility>
#include <vector>

namespace rq {

namespace {

// Turns a connection that is absent or closed into a db::Error, so that inside Protecao it is
// handled like other database failures instead of a null pointer being used.
db::Connection &conexao(std::unique_ptr<db::Connection> &c)
{
    if (!c || !c->isOpen())
        throw db::Error(db::ErrorKind::Connection, "Operation is not allowed when the object is closed.");
    return *c;
}

// A new parameter row, in the order the row is filled.
std::vector<std::pair<const char *, QVariant>> padraoControle()
{
    // A single blank fills the text columns that have no value yet. Both closing months start that
    // way, so on a row made purely from these defaults they compare as equal in
    // TabControle_Verifica.
    const QString b = " ";
    const QVariant zero = DataZeroServidor();
    const QVariant hoje = QDateTime(QDate::currentDate(), QTime(0, 0));
    return {
        {"cod_controle", 1}, {"nome_empresa", b}, {"autarquia", b}, {"nome_orgao_resp", b},
        {"Logradouro", b}, {"Bairro", b}, {"Cidade", b}, {"UF", b}, {"Cep", b}, {"Fone", b},
        {"CGC", b}, {"insc", b}, {"BuscaRedeProx", "N"}, {"calcmed_min", "M"}, {"certidaonegdeb", b},
        {"cobra_deslig_fpg", "0"}, {"cobra_deslig_pedido", "0"}, {"Cod_2via_Conta", 0},
        {"Cod_certidaonegdeb", 0}, {"Cod_contaarraste", 0}, {"cod_reaviso", 0}, {"cod_Religacao", 0},
        {"cod_religacao_apedido", 0}, {"cod_violacao", 0}, {"contaarraste_pre_imp", "N"},
        {"corte_pre_imp", "N"}, {"corte_qtdemeses", 1}, {"Cta_pre_imp", "N"},
        {"Data_implant_correc", zero}, {"Data_implant_JurosMora", zero}, {"data_implant_sistema", hoje},
        {"data_proc", hoje}, {"data_ult_bda", zero}, {"Data_ult_fech", b}, {"Data_Validade_OS", 0},
        {"desmembrarTBO", "S"}, {"Diasvenc_ContaResumida", 0}, {"e_mail", b}, {"ICMS_Nomenclatura", "ICMS"},
        {"icms_data_implant", zero}, {"icms_tipo", "0"}, {"ICMS_excluiRegFech", "S"}, {"ident_empresa", "0000"},
        {"imp_cod_barra", "N"}, {"Imp_ContaVrZero", "S"}, {"Layoutconta", 0}, {"layoutconta_arqtexto", 0},
        {"MesesMedia", 3}, {"nivel_integ_sist", "0"}, {"num_ordem_corte", 0}, {"num_ordem_religacao", 0},
        {"Num_Ult_BDA", 0}, {"Obs_SujeitoCorte", QString::fromUtf8("SUJEITO À CORTE - CONSTA DÉBITO ANTERIOR")},
        {"opc_dco", "0"}, {"opc_fat", "N"}, {"PossuiDividaAtiva", "0"}, {"ProcLeituraMes", "S"},
        {"reaviso_pre_imp", "N"}, {"Tabela_lixo", 0}, {"TimeOut", 0}, {"tipo_autarquia", b},
        {"tipo_coletor", 0}, {"tipo_correc", "N"}, {"tipo_reaviso", "2"}, {"Tipo_Rota_Leit", "1"},
        {"UtilizaTabAdicional", 0}, {"AtualizaArq_Febraban", "S"}, {"data_implant_Requerimento", zero},
        {"data_proc_requerimento", zero}, {"Data_ult_fech_Requerimento", b}, {"dias_venc", 0},
        {"obs_pedidoLig", b}, {"Obs_PedidoLig_Conta", b}, {"OS_divide_natureza", "S"}, {"os_form_grande", "S"},
        {"SugestaoMapaCad", "N"}, {"OpcAuto_OS", "N"},
    };
}

// Inserts the parameter row from the defaults, with some columns replaced.
void insereControle(db::Connection &c, const std::vector<std::pair<const char *, QVariant>> &trocas)
{
    QStringList cols, marcas;
    db::Binds valores;
    // Column, mark and value are appended in the same pass, so they stay aligned. A replacement
    // applies when its name matches the default list exactly, letter case included; a name that is
    // not in that list changes nothing.
    for (const auto &[col, v] : padraoControle()) {
        QVariant valor = v;
        for (const auto &[trocada, nova] : trocas)
            if (qstrcmp(trocada, col) == 0)
                valor = nova;
        cols << col;
        marcas << "?";
        valores << valor;
    }
    c.exec("INSERT INTO Controle (" + cols.join(", ") + ") VALUES (" + marcas.join(", ") + ") ON CONFLICT DO NOTHING",
           valores);
}

} // namespace

void Cria_DadosInstalacao(db::Connection &contas, const QDate &hoje)
{
    // addMonths crosses the year and shortens the day where needed: 15 January 2024 gives
    // "202312", and 31 March 2024 becomes 29 February and gives "202402".
    const QString mesAnterior = hoje.addMonths(-1).toString("yyyyMM");
    // The parameter row, the charge types and the print group belong to one transaction, so they
    // are committed together.
    db::Transaction t(contas);
    insereControle(contas, {{"Data_ult_fech", mesAnterior},
                            {"Data_ult_fech_Requerimento", mesAnterior},
                            {"tipo_autarquia", kSegmentoSaneamento}});
    for (const TipoCobrancaPadrao &k : TiposCobrancaPadrao())
        contas.exec("INSERT INTO Tipo_cobranca (tipo_cobranca, descricao, tipoPadrao, TipoDesconto, ObsConta_Esgoto) "
                    "VALUES (?, ?, ?, 0, '') ON CONFLICT DO NOTHING",
                    {k.codigo, QString::fromUtf8(k.descricao), QString(k.padrao ? "S" : "N")});
    // A request type saved without a print group gets group 1: it must exist
    // for the printing window to offer that type's orders.
    // Runs before the program's connections exist: the request database is
    // the one this connection reaches beside its own.
    contas.exec("INSERT INTO " + contas.tableName(contas.otherDb(), "GrupoImpressao_OS") +
                " (Cod_Grupo, Descricao, Tipo) VALUES (1, 'GERAL', 'G') ON CONFLICT DO NOTHING");
    t.commit();
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const QVector<TipoCobrancaPadrao> &TiposCobrancaPadrao()
{
    static const QVector<TipoCobrancaPadrao> t = {
        {1, "NORMAL", true},
        {2, "TARIFA SOCIAL", false},
        {3, "ISENTO", false},
    };
    return t;
}

// The result is false only when the closing months were found to differ. A failed check returns
// true and skips the print heading step; a failure in that later step does not change the result.
bool TabControle_Verifica()
{
    bool diferente = false;
    Protecao p;
    // Two workstations starting on a new pair at once: the second insert does nothing.
    const bool ok = p([&] {
        db::Connection &c = conexao(estado().Conexao_Contas);
        db::Transaction t(c);
        const db::Rows r = c.query("SELECT nivel_integ_sist, Data_ult_fech, Data_ult_fech_Requerimento "
                                   "FROM Controle WHERE cod_controle = 1" + c.dialect().forUpdate());
        if (r.isEmpty()) {
            insereControle(c, {});
        } else {
            // With level "1", "202405" against "202404" counts as different; with level "0" the
            // months are not compared at all. Trimming keeps padding blanks from making equal
            // months differ.
            const db::Row &l = r.front();
            // A missing value compares as unknown, never as different.
            diferente = !l.isNull("nivel_integ_sist") && l.text("nivel_integ_sist").trimmed() != "0" &&
                        !l.isNull("Data_ult_fech") && !l.isNull("Data_ult_fech_Requerimento") &&
                        l.text("Data_ult_fech_Requerimento").trimmed() != l.text("Data_ult_fech").trimmed();
        }
        t.commit();
    });
    // Shown only after the transaction has ended, so the Controle row is not held while the box
    // waits for an answer.
    if (ok && diferente) {
        caixa::Beep();
        caixa::Beep();
        caixa::MsgBox(QString::fromUtf8("Atenção...! O Sistema de Ruvado v Eroriza está com a data de processamento diferente "
                                        "do Tirabol (possivelmente não foi realizado o Fechamento Mensal no Ruvado v Eroriza). "
                                        "Isto pode trazer algumas implicações nos dados.") +
                          "\r\n\r\nFavor entrar em contato.",
                      caixa::Critico, "Controle de Dados");
    }
    if (!ok)
        return true;
    // Gives the print heading its row, filled with blanks; a heading already stored under code 1
    // stays untouched.
    p([&] {
        db::Connection &c = conexao(estado().Conexao_Contas);
        c.exec("INSERT INTO CONTROLEIMPRESSAO (cod_controleImpressao, Cabec_linha01, Cabec_linha02, Cabec_linha03, "
               "Cabec_linha04, Cabec_linha05, Cabec_linha06) VALUES (1, ' ', ' ', ' ', ' ', ' ', ' ') ON CONFLICT DO NOTHING");
    });
    return !diferente;
}

// Makes sure each of the two control tables holds a row. NOT EXISTS skips a table that has one
// already, whatever its value, and ON CONFLICT covers two workstations that both found it empty.
// The first failure ends the loop, and the result is true either way.
bool TabCtrlTemp_Verifica()
{
    Protecao p;
    for (const char *tabela : {"ctrl_temporarioreq", "ctrl_temporarioreq2"}) {
        const bool ok = p([&] {
            db::Connection &c = conexao(estado().Conexao_Requerimento);
            c.exec(QString("INSERT INTO %1 (BloqReg) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM %1) "
                           "ON CONFLICT DO NOTHING").arg(tabela));
        });
        if (!ok)
            break;
    }
    return true;
}

bool BancosComTabelas()
{
    Estado &e = estado();
    struct Exigidas {
        // A reference, because the unique_ptr in Estado stays the owner and cannot be copied.
        std::unique_ptr<db::Connection> &conexao;
        QStringList tabelas;
    };
    const Exigidas bancos[] = {
        {e.Conexao_Contas, {"Controle", "ControleTelas"}},
        {e.Conexao_Requerimento, {"ctrl_temporarioreq", "Tipo_requerimento", "Requerimento", "OS"}},
    };
    for (const Exigidas &b : bancos) {
        bool completo = false;
        Protecao p;
        const bool ok = p([&] {
            db::Connection &c = conexao(b.conexao);
            completo = std::all_of(b.tabelas.begin(), b.tabelas.end(), [&](const QString &t) { return c.tableExists(t); });
        });
        // A failed lookup does not show that tables are absent, so it returns without the
        // missing-tables message.
        if (!ok)
            return false;
        if (!completo) {
            caixa::Beep();
            // The lookup above succeeded, so b.conexao is known to be set and can give the
            // database's name.
            caixa::MsgBox(QString::fromUtf8("O banco de dados ") + b.conexao->ownDb() +
                              QString::fromUtf8(" está vazio ou danificado: faltam tabelas do sistema. "
                                                "Verifique o banco de dados informado ou entre em contato com o suporte."),
                          caixa::Critico, "Controle de Dados");
            return false;
        }
    }
    return true;
}

} // namespace rq
