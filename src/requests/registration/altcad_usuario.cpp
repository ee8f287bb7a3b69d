/*
 * Turns register rows into the texts and list positions that the customer tab shows.
 * MontaUsuarioNaTela and MontaDebitoNaTela each fill a plain struct from one row, and a field they
 * don't set keeps the default that tells the caller to leave its box alone.
 * LeDadosAdicionaisDaGrade is the one function that uses the database connection: it finds which
 * grid fields exist, reads them together and has CelulaDoDadoAdicional word each cell. The short
 * functions between them build or look up a single text or line.
 */
#include "requests/registration/altcad_usuario.h"

#include "common/dadosadicionais_layout.h"
#include "common/digitos.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "platform/db/dinheiro.h"
#include "requests/registration/altcad.h"
#include "requests/registration/altcad_leitura.h"
#include "requests/registration/altcad_saidas.h"
#include "requests/registration/carga_altcad.h"

#include <QLocale>

namespace rq::altcadinteg {

UsuarioNaTela MontaUsuarioNaTela(const db::Row &usr)
{
    auto txt = [&](const char *col) { return usr.text(col).trimmed(); };
    UsuarioNaTela t;
    t.nome = txt("nome");
    t.nomeProprietario = txt("nome_proprietario");
    t.endImo = usr.integer("end_imo");
    t.endCorr = usr.integer("end_corr");
    // Text that is not a plain number reads as 0, so "12A" leaves this box alone.
    if (txt("num_imo").toLongLong() > 0)
        t.numImo = zeros(txt("num_imo").toLongLong(), 5);
    // Non-digits are removed before the conversion here, so "12A" gives "00012", unlike the number
    // above.
    if (!txt("num_corr").isEmpty())
        t.numCorr = zeros(Somente_Numeros(txt("num_corr")).toLongLong(), 5);
    t.complImo = txt("compl_imo");
    t.complCorr = txt("compl_corr");
    t.obsConta = txt("obs_conta");
    t.obsLeitura = txt("obs_leitura");

    // The order fixes the index into economias and tiposEconomia, so it must stay dom, com, ind,
    // pub, out.
    const struct {
        const char *eco, *tipo, *rotulo;
    } cats[] = {{"economia_dom", "tipo_dom", "DOM: "},
                {"economia_com", "tipo_com", "COM: "},
                {"economia_ind", "tipo_ind", "IND: "},
                {"economia_pub", "tipo_pub", "PÚB: "},
                {"economia_out", "tipo_out", "OUT: "}};
    QStringList partes;
    for (int i = 0; i < 5; ++i) {
        const qint64 n = usr.integer(cats[i].eco);
        // A category without economies leaves both its texts empty and stays out of the summary.
        // One dom of type 2 and three com of type 1 give "DOM: 001-002, COM: 003-001".
        if (n <= 0)
            continue;
        t.economias[i] = zeros(n, 3);
        t.tiposEconomia[i] = zeros(usr.integer(cats[i].tipo), 3);
        partes << u(cats[i].rotulo) + t.economias[i] + "-" + t.tiposEconomia[i];
    }
    t.economiasAnteriores = partes.join(", ");

    if (const QString venc = txt("vencimento"); !venc.isEmpty()) {
        // The first two characters are the day and the last one tells the month: "10-" is day 10
        // of the previous month, "10+" of the next, and a plain "10" of the current one.
        t.vencimentoDia = venc.left(2);
        const QChar fim = venc.back();
        t.vencimentoRef = fim == '-' ? 0 : fim == '+' ? 2 : 1;
    }

    using U = UsuarioNaTela;
    // Each pair ties a member to its column, so another text that needs only trimming takes one
    // more pair here.
    const std::pair<QString U::*, const char *> simples[] = {
        {&U::telefone, "telefone"},          {&U::celular, "telefone_celular"},
        {&U::comercial, "telefone_comercial"}, {&U::telefoneProp, "telefone_prop"},
        {&U::celularProp, "telefone_celular_prop"}, {&U::comercialProp, "telefone_comercial_prop"},
        {&U::docRG, "doc_rg"},               {&U::docCIC, "doc_cic"},
        {&U::docCNPJ, "doc_cnpj"},           {&U::docRGProp, "doc_rg_prop"},
        {&U::docCICProp, "doc_cic_prop"},    {&U::docCNPJProp, "doc_cnpj_prop"},
        {&U::email, "email"},                {&U::emailProp, "email_prop"},
        {&U::hidrometro, "hidrometro"}};
    for (const auto &[membro, col] : simples)
        t.*membro = txt(col);
    const std::pair<QString U::*, const char *> maiusculas[] = {{&U::nomeMae, "nome_mae"},
                                                                {&U::nomePai, "nome_pai"},
                                                                {&U::nomeMaeProp, "nome_mae_prop"},
                                                                {&U::nomePaiProp, "nome_pai_prop"}};
    for (const auto &[membro, col] : maiusculas)
        t.*membro = txt(col).toUpper();
    t.areaConstruida =
        altcad::AreaMostrada(db::Dinheiro::deVariant(usr.value("area_construida")).texto(2).toDouble());

    t.tipoCobranca = zeros(usr.integer("tipo_cobranca"), 2);
    const qint64 servico = usr.integer("servico");
    t.servico = servico == 1 ? 0 : servico == 2 ? 1 : 2;
    // Inches are written with an apostrophe: never carried into the box.
    t.diametroHidr = usr.text("diametro_hidr").remove('\'');
    const qint64 entrega = usr.integer("TipoEntregaConta");
    if (!usr.isNull("TipoEntregaConta") && entrega >= 0 && entrega <= 3)
        t.tipoEntrega = int(entrega);
    if (!usr.isNull("cod_servico_aux"))
        for (const QString &c : altcad::LeServicosAux(txt("cod_servico_aux")))
            t.servicosAux << c.trimmed();
    t.codLigacaoDv = zeros(usr.integer("cod_ligacao"), 5) + "-" + txt("dv_ligacao");
    // Kept untrimmed, unlike t.hidrometro, to hold the meter exactly as stored.
    t.hidrometroAnterior = usr.text("hidrometro");
    return t;
}

// The street line is cut at fixed positions: characters 23 to 27 come first, then 0 to 19, and 34
// to 53 after the dash. A change to the layout of that list must be matched here. The complement
// follows the number directly, so "12" and "A" print as "12A".
QString EnderecoAnterior(const QString &t, const QString &numero, const QString &complemento)
{
    return t.mid(23, 5).trimmed() + " " + t.left(20).trimmed() + ", " + numero.trimmed() + complemento.trimmed() +
           " - " + t.mid(34, 20).trimmed();
}

int LinhaBancoAgencia(const QStringList &bancos, const QString &banco, const QString &agencia)
{
    // Bank and agency must arrive already padded to three and four digits, since they are compared
    // as text with characters 0 to 2 and 6 to 9 of each line. The first match wins.
    for (int i = 0; i < bancos.size(); ++i)
        if (bancos[i].left(3) == banco && bancos[i].mid(6, 4) == agencia)
            return i;
    return -1;
}

DebitoNaTela MontaDebitoNaTela(const db::Row &d, const QStringList &bancos, const QStringList &motivos)
{
    DebitoNaTela t;
    const qint64 sit = d.integer("Situacao");
    if (sit == 3 || sit == 9) {
        const QString motivo = d.text("Motivo_CancelaDCO").trimmed();
        for (int i = 0; i < motivos.size(); ++i)
            if (motivos[i].trimmed() == motivo)
                t.motivo = i;
        // A cancelled debit ends here, so its bank and account boxes are left alone.
        return t;
    }
    // The bank list holds every agency but 0: a bank without another
    // agency is not in it, and nothing of its row is shown.
    const QString banco = zeros(d.integer("Cod_banco"), 3), agencia = zeros(d.integer("Cod_agencia"), 4);
    bool bancoListado = false;
    for (int i = 0; i < bancos.size() && !bancoListado; ++i)
        bancoListado = bancos[i].left(3) == banco;
    if (!bancoListado)
        return t;
    // The bank may be listed without this agency: the line is then -1, but the account below is
    // still filled.
    t.banco = LinhaBancoAgencia(bancos, banco, agencia);
    const QString conta = d.text("contacorrente").trimmed();
    if (!conta.isEmpty()) {
        // The last character is split off as the check digit: "123456" gives "12345" and "6".
        t.conta = conta.left(conta.size() - 1);
        t.dvConta = conta.right(1);
    }
    return t;
}

int LinhaLigacaoTemporaria(const QString &ligacao)
{
    const QString l = ligacao.trimmed();
    return l == "P" ? 1 : l == "T" ? 2 : -1;
}

QString TextoConsumoFixo(const ConsumoFixo &f, const QString &descricaoOcorrencia)
{
    const QString s = f.situacao.trimmed();
    // An unknown status gives an empty word, so the text then starts with the dash.
    const QString situacao = s == "A" ? "ATIVO" : s == "C" ? "CANCELADO" : s == "F" ? "FINALIZADO" : QString();
    return situacao + " - " + "CAD:" + f.dtCadastro + " " + u("ATÉ ") + f.dtTermino + " " + "CONSUMO: " + f.consumo +
           "m3 " + "OCORR: " + f.ocorrencia + " " + descricaoOcorrencia;
}

CelulaDadoAdicional CelulaDoDadoAdicional(const db::Row &r, int coluna, const QString &tipo)
{
    CelulaDadoAdicional c;
    if (tipo.trimmed().toUpper() == u("SIM/NÃO")) {
        c.simNao = true;
        c.texto = dadosadic::SimNaoVerdadeiro(r.at(coluna)) ? QString(altcad::kMarcado) : QString("q");
        return c;
    }
    c.texto = dadosadic::TextoValor(r, r.names().at(coluna));
    // The two tests exclude each other, so a midnight just cleared stays empty instead of turning
    // into the single space of a blank value.
    if (c.texto == "00:00:00")
        c.texto.clear();
    else if (c.texto.isEmpty())
        c.texto = " ";
    return c;
}

// Works in two passes: the first chooses the fields that exist and notes the grid row of each, the
// second matches the columns read back to those rows by upper-case name.
QVector<CelulaDaGrade> LeDadosAdicionaisDaGrade(db::Connection &k, qint64 codLigacao,
                                                const QVector<CampoDaGrade> &campos, QHash<QString, bool> &validas)
{
    // The row of each field read, and the fields the statement names.
    QHash<QString, const CampoDaGrade *> linhas;
    QStringList nomes;
    for (const CampoDaGrade &c : campos) {
        const QString chave = c.campo.toUpper();
        auto valida = validas.constFind(chave);
        // A negative answer is stored as well, so a missing field is not probed again.
        if (valida == validas.cend())
            valida = validas.insert(chave, dadosadic::ColunaValida(k, c.campo));
        // The first row to name a field keeps it, which also keeps the column from being asked for
        // twice.
        if (*valida && !linhas.contains(chave)) {
            // The pointer refers to an element of campos, which the call does not change, so it
            // stays valid for the second pass.
            linhas.insert(chave, &c);
            nomes << c.campo;
        }
    }
    QVector<CelulaDaGrade> out;
    for (const db::Row &r : LeDadosAdicionaisUsuario(k, codLigacao, nomes))
        for (int c = 0; c < r.size(); ++c) {
            const QString nome = r.names().at(c).trimmed().toUpper();
            // The connection's own code is passed over even if a grid row names it, and a column
            // that no row asked for finds a null pointer and is skipped.
            const CampoDaGrade *campo = nome == "COD_LIGACAO" ? nullptr : linhas.value(nome);
            if (campo)
                out.push_back({campo->linha, CelulaDoDadoAdicional(r, c, campo->tipo)});
        }
    return out;
}

} // namespace rq::altcadinteg
