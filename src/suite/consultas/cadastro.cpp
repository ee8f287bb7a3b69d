/*
 * Reads and writes single customer records through the accounts connection that the caller passes
 * in, and fills one on-screen list from it. The functions do not call each other; what they share
 * is the 19-character reading text, whose all-zero form stands for no reading both in a new row
 * and in a failed search. The two writers and the e-mail check run inside rq::Protecao and turn a
 * failure that was given up into false. The other queries have no such guard here, so their
 * callers must expect exceptions.
 */
#include "suite/consultas/cadastro.h"

#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "search/padrao.h"

#include <QDateTime>
#include <QListWidget>
#include <QWidget>

namespace suite {

// Collects column and value pairs by kind of default, then builds one INSERT from them. A new
// column belongs in the list whose default matches its type.
bool Cria_UsuarioVazio(db::Connection &contas, qint32 cod_ligacao, int dv_ligacao)
{
    struct Campo {
        const char *nome;
        QVariant valor;
    };
    const QVariant vazio = QString(""), zero = 0, semData = rq::kDataZeroServidor;
    QList<Campo> campos{{"cod_ligacao", cod_ligacao}, {"dv_ligacao", dv_ligacao}, {"vencimento", "000"},
                        {"Envia_Conta_Por_Email", QString::fromUtf8("NÃO")}, {"End_prop", "0"}};
    for (const char *c : {"quadrante_zona", "sub_quadra", "sub_lote", "nome", "nome_proprietario", "num_imo",
                          "compl_imo", "num_corr", "compl_corr", "telefone", "Doc_RG", "Doc_CIC", "Doc_CNPJ",
                          "hidrometro", "diametro_ligacao", "diametro_hidr", "obs_leitura", "obs_conta",
                          "sai_ordem_corte", "sujeita_multa", "sujeita_DivAtiva", "sujeita_ICMS", "COD_SERVICO_AUX",
                          "situacao", "obs_ligacao", "Num_prop", "Compl_prop", "CodLigAnterior", "CadSubQuadra",
                          "CadSubLote", "telefone_comercial", "telefone_celular", "email", "telefone_prop",
                          "telefone_comercial_prop", "telefone_celular_prop", "email_prop", "Doc_RG_prop",
                          "Doc_CIC_prop", "Doc_CNPJ_prop"})
        campos << Campo{c, vazio};
    for (const char *c : {"sub_quadrante_rota", "setor", "quadra", "lote", "sequencia", "end_imo", "end_corr",
                          "economia_dom", "economia_com", "economia_ind", "economia_pub", "economia_out", "tipo_dom",
                          "tipo_com", "tipo_ind", "tipo_pub", "tipo_out", "reservatorio", "area_construida",
                          "cod_banco", "cod_agencia", "cons_medio", "num_de_violacoes", "tipo_cobranca", "servico",
                          "TipoEntregaConta", "CadSetor", "CadQuadra", "CadLote"})
        campos << Campo{c, zero};
    for (const char *c : {"dt_ligacao", "dt_ligacao_h", "dt_corte", "dt_relig"})
        campos << Campo{c, semData};
    // A null name marks a reading column; the loop below numbers these in turn, giving leitura1 to
    // leitura14.
    for (int i = 1; i <= 14; ++i)
        campos << Campo{nullptr, kLeituraVazia};

    QStringList nomes, marcas;
    db::Binds binds;
    int leitura = 0;
    // Names, marks and values grow together in one pass, because the binds match the question
    // marks by position.
    for (const Campo &c : campos) {
        nomes << (c.nome ? QString::fromLatin1(c.nome) : QString("leitura%1").arg(++leitura));
        marcas << "?";
        binds << c.valor;
    }
    // The key decides between two workstations: the second insert does nothing.
    const QString sql = "INSERT INTO " + rq::tabContas(contas, "USUARIO") + " (" + nomes.join(", ") + ") VALUES (" +
                        marcas.join(", ") + ") ON CONFLICT DO NOTHING";
    // The row count tells a new row from an existing one: a conflict raises no error and leaves it
    // at 0.
    int feitas = 0;
    rq::Protecao p;
    if (!p([&] { feitas = contas.exec(sql, binds); }))
        return false;
    return feitas > 0;
}

QString Busca_LeituraAnterior(db::Connection &contas, qint32 cod_ligacao, int n, bool daTabelaLeituras,
                              const QString &data_ref)
{
    // The month comparison is strict, so a reading of data_ref itself is not returned. Within the
    // latest earlier month the newest Data_Leitura wins.
    if (daTabelaLeituras) {
        const db::Rows r = contas.query("SELECT Leitura, Ocorrencia, Data_Leitura FROM " +
                                            rq::tabContas(contas, "LEITURAS") +
                                            " WHERE Cod_ligacao = ? AND Data_Ref < ? "
                                            "ORDER BY Data_Ref DESC, Data_Leitura DESC LIMIT 1",
                                        {cod_ligacao, data_ref});
        if (r.isEmpty())
            return kLeituraVazia;
        // Reading 123 with occurrence 4 on 5 March 2024 gives "000000123", "04" and "05032024"
        // joined, 19 characters in all.
        return rq::zeros(r[0].integerAt(0), 9) + rq::zeros(r[0].integerAt(1), 2) +
               r[0].dateTime("Data_Leitura").toString("ddMMyyyy");
    }
    // The number becomes part of a column name, which cannot be a bound value, so it must stay
    // within the 14 columns that exist.
    if (n < 1 || n > 14)
        return kLeituraVazia;
    const db::Rows r = contas.query(QString("SELECT leitura%1 FROM ").arg(n) + rq::tabContas(contas, "VW_USUARIO") +
                                        " WHERE cod_ligacao = ?",
                                    {cod_ligacao});
    return r.isEmpty() ? kLeituraVazia : r[0].textAt(0);
}

// Makes sure the row exists first and then updates one memo, so the same call serves a new month
// and a repeated one.
bool Grava_MemoDadosAdicionais10(db::Connection &contas, qint32 cod_ligacao, const QString &data_ref, int tipo,
                                 int campo, const QString &texto)
{
    const QString tabela = rq::tabContas(contas, "DadosAdicionaisUsuario10");
    rq::Protecao p;
    return p([&] {
        db::Transaction t(contas);
        // The moment the row was made, in the order the suite's other
        // programs read it back: seconds, minutes, hours.
        const QDateTime agora = QDateTime::currentDateTime();
        // On a conflict the existing row keeps its memos, including the moment first written in
        // Memo04.
        contas.exec("INSERT INTO " + tabela + " (Cod_ligacao, Data_Ref, Tipo, Memo01, Memo02, Memo03, Memo04) "
                    "VALUES (?, ?, ?, '', '', '', ?) ON CONFLICT DO NOTHING",
                    {cod_ligacao, data_ref, tipo, agora.toString("dd/MM/yyyy ss:mm:HH")});
        // The column name is built from campo, hence the range check. Any other value still
        // creates the row but stores no text, and the call can return true.
        if (campo >= 1 && campo <= 3)
            contas.exec(QString("UPDATE %1 SET Memo0%2 = ? WHERE Cod_ligacao = ? AND Data_Ref = ? AND Tipo = ?")
                            .arg(tabela)
                            .arg(campo),
                        {texto, cod_ligacao, data_ref, tipo});
        t.commit();
    });
}

QString Formata_LigacaoComDV(db::Connection &contas, qint32 cod_ligacao)
{
    // A connection without a row counts as digit 0, so the result does not show whether the
    // customer exists.
    const qint64 dv = contas.scalar("SELECT dv_ligacao FROM " + rq::tabContas(contas, "USUARIO") +
                                        " WHERE cod_ligacao = ?",
                                    {cod_ligacao}, 0)
                          .toLongLong();
    // Code 1234 with digit 5 gives 12345 and so "0000012345". The widening to 64 bits comes before
    // the multiplication, since a code above 214748364 would overflow 32 bits.
    return rq::zeros(qint64(cod_ligacao) * 10 + dv, 10);
}

bool Verifica_EnviaEmail(db::Connection &contas, qint32 cod_ligacao)
{
    // Stays false when the query fails and the clerk gives up, so a failure reads as no e-mail.
    bool envia = false;
    rq::Protecao p;
    p([&] {
        // The query selects a constant, so a valid value means only that a matching row was found.
        envia = contas
                    .scalar("SELECT 1 FROM " + rq::tabContas(contas, "DadosAdicionaisUsuario18") +
                                " WHERE EnviaEmail = '1' AND cod_ligacao = ? LIMIT 1",
                            {cod_ligacao})
                    .isValid();
    });
    return envia;
}

bool Verifica_Lixo(db::Connection &contas, qint32 cod_ligacao, int tipo)
{
    // Other types are answered without touching the database.
    if (tipo != 2)
        return false;
    // With several rows for one connection, the one with the lowest InscricaoCad decides; no row
    // gives false.
    const db::Rows r = contas.query("SELECT Lixo FROM " + rq::tabContas(contas, "DadosAdicionaisUsuario06b") +
                                        " WHERE Cod_ligacao = ? ORDER BY InscricaoCad LIMIT 1",
                                    {cod_ligacao});
    return !r.isEmpty() && r[0].textAt(0).trimmed() == "S";
}

void Enche_ListaLogradouroBairro(db::Connection &contas, QWidget &janela, int modo)
{
    const bool ruas = modo != 0;
    // A window without the expected list is left alone, and no query is run.
    QListWidget *lista = janela.findChild<QListWidget *>(ruas ? "lstLogradouro" : "LstBairro");
    if (!lista)
        return;
    lista->clear();
    const rq::Estado &e = rq::estado();
    // No municipality code restricts nothing, as the login decides.
    const QList<qint64> municipios = rq::search::CodigosMunicipio(e.MunicipiosOperador);
    // Both conditions are needed: an empty code list must not reach the IN clause.
    const bool restringe = e.RestringeMunicipio && !municipios.isEmpty();
    db::Binds binds;
    QString sql;
    // Streets reach the municipality through district and locality, districts through locality
    // alone. ListaIn receives binds as it writes its part of the statement, so the text and the
    // values must be used together.
    if (ruas) {
        sql = "SELECT cod_logradouro, nome_logradouro FROM " + rq::tabContas(contas, "logradouro") +
              " WHERE cod_logradouro > 0";
        if (restringe)
            sql += " AND cod_bairro IN (SELECT b.cod_bairro FROM " + rq::tabContas(contas, "bairro") + " b INNER JOIN " +
                   rq::tabContas(contas, "localidade") +
                   " loc ON b.cod_localidade = loc.cod_localidade WHERE loc.cod_municipio" +
                   rq::search::ListaIn(municipios, binds) + ")";
    } else {
        sql = "SELECT cod_bairro, nome_bairro FROM " + rq::tabContas(contas, "bairro") + " WHERE cod_bairro > 0";
        if (restringe)
            sql += " AND cod_localidade IN (SELECT cod_localidade FROM " + rq::tabContas(contas, "localidade") +
                   " WHERE cod_municipio" + rq::search::ListaIn(municipios, binds) + ")";
    }
    for (const db::Row &r : contas.query(sql, binds)) {
        const qint64 codigo = r.integerAt(0);
        // Giving the list as parent adds the item to it and hands over its ownership. Code 57 ends
        // the text as "0057", pushed far to the right by the blanks.
        auto *item = new QListWidgetItem(r.textAt(1).trimmed() + QString(100, ' ') + rq::zeros(codigo, 4), lista);
        item->setData(Qt::UserRole, codigo);
    }
}

} // namespace suite
