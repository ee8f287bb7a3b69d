/*
 * Loads a work order for closing: it turns a typed request or order number into database rows,
 * decides whether the order may be closed and how much of it may be changed, and builds the texts
 * and choices the window's tabs show. LeParametrosAbertura comes first, because ChecaOS relies on
 * the settings it leaves in EstadoBaixa. CarregaOS then runs ChecaOS, which fills the order,
 * request, connection and request type rows in that shared state, and the tab builders read from
 * there. PermissaoBaixa works on the same rows and so needs a finished check. GravaEscolhas stores
 * the four choices that the opening read.
 */
#include "orders/closing/baixa_carga.h"
#include "orders/closing/baixa_entrada.h"

#include "common/caixa.h"
#include "common/consultas_os.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/convenio.h"
#include "common/entradas_adicionais.h"
#include "common/estado/estado.h"
#include "common/fila_remota.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/sqlitefold.h"
#include "search/padrao.h"

#include <QDate>
#include <algorithm>
#include <QRegularExpression>

namespace rq {

// Blanks what an order's load leaves in the state, so a new load does not start with the previous
// order's values. The settings read at opening, such as vTipoRotaLeit or vTipoReqOSTipo1, are left
// alone: they hold for the window, not for one order.
void EstadoBaixa::limpaCarga()
{
    vCod_Ligacao = 0;
    vInfoLacre.clear();
    rsOS = rsRequerimento = rsTipoRequerimento = rsUsuario = rsPedidoLigacao = rsDadosAdicionais13 = db::Row();
    vNum_Requerimento = 0;
    vData_Ref_Requerimento.clear();
    vPedidoLigacao = vDesmembramento = vOSVistoria = vTemDadosTecnicos = vTemDadosAdicionais = false;
    vInformaContasConsumo = "N";
    // Has the shape of the emite_vistoria column, of which PermissaoBaixa compares the first two
    // characters with "00".
    vEmiteVistoria = "00N00";
    vTipoCobranca = 0;
    vDesconto = {};
    vParcelas = 0;
    vPossuiLigacao = "N";
    vSemCobranca = false;
    vHidrometroUsuario.clear();
    vExtensaoRamalAgua = vExtensaoRamalEsgoto = {};
    vNumUltimaVistoria = 0;
    // Nothing else here puts this flag back to false: PermissaoBaixa only raises it, so without
    // this line a concluded request would mark the orders loaded after it.
    vRequerimentoConcluido = false;
    vTotalServicos = vTotalMateriais = {};
    vEmTransacao = false;
}

namespace baixa {

namespace {

db::Connection &contasBaixa() { return *estado().Conexao_Contas; }
db::Connection &reqBaixa() { return *estado().Conexao_Requerimento; }

// Reads a setting of the requests system, bcLerC one of the accounts system. The same screen name
// and index can exist in both, as with "CONTROLE", so swapping the two helpers reads another
// setting. The false asks for a read; GravaEscolhas passes true to write.
QString bcLerR(const QString &tela, int indice)
{
    return LeGrava_ControleTelas(false, estado().Sistema_Requerimento, tela, indice);
}
QString bcLerC(const QString &tela, int indice)
{
    return LeGrava_ControleTelas(false, estado().Sistema_Contas, tela, indice);
}

// The leading number of a setting, as the old program's Val read it.
int bcNumeroInicial(const QString &t)
{
    // Static, so the pattern is compiled once. It takes blanks, an optional sign and digits at the
    // start: "12 abc" gives 12, " -3" gives -3, and "abc" or an empty text gives 0. Digits too
    // large for an int give 0 too, as toInt fails.
    static const QRegularExpression re("^\\s*([+-]?\\d+)");
    const auto m = re.match(t);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

Aviso bcAviso(const char *texto, int estilo, const char *titulo, bool beep)
{
    return Aviso{u(texto), estilo, u(titulo), beep};
}

QString bcMensagemOrigem()
{
    return u("Esta OS não tem como origem o 'Tirabol'. ") + "\r\n\r\n" +
           u("Sua baixa deve ser efetuada através do módulo Ruvado v Eroriza.") + "\r\n" + u("Baixa interrompida!");
}

// " AND <coluna> IN (<streets of the operator's municipalities>)", bound.
QString bcRestricaoMunicipio(db::Connection &c, const QString &coluna, db::Binds &binds)
{
    // The text starts with " AND ", so it must follow a WHERE that already has a condition. The
    // municipality codes are bound while the text is built, so append it after the placeholders
    // already in the list, or values and question marks fall out of step. Table names go through
    // tableName with the accounts database because the caller's connection may be the requests
    // one.
    const QString contas = estado().NomeBancodeDados_Contas;
    return " AND " + coluna + " IN (SELECT l.cod_logradouro FROM " + c.tableName(contas, "Logradouro") +
           " l INNER JOIN " + c.tableName(contas, "Bairro") + " b ON l.cod_bairro = b.cod_bairro INNER JOIN " +
           c.tableName(contas, "Localidade") + " loc ON b.cod_localidade = loc.cod_localidade WHERE loc.cod_municipio" +
           search::ListaIn(search::CodigosMunicipio(estado().MunicipiosOperador), binds) + ")";
}

bool bcRequerimentoConcluido(const db::Row &req)
{
    // Situations 6 and 7 are concluded by themselves, 5 only once ArqGeradoContasConsumo is "S". A
    // 5 with "P" is still in progress, and PermissaoBaixa treats it so. ChecaOS skips its cut and
    // reconnection test for concluded requests.
    const int sit = int(req.integer("Situacao"));
    return sit == 7 || sit == 6 || (sit == 5 && req.text("ArqGeradoContasConsumo").trimmed() == "S");
}

// Gives the first row, or a shared empty row when there is none, so callers test with temLinha
// instead of checking the list. The result is a reference into the list passed in: with a query's
// temporary result it must be copied, or used within the same expression.
const db::Row &bcPrimeira(const db::Rows &r)
{
    static const db::Row vazia;
    return r.isEmpty() ? vazia : r.front();
}

} // namespace

// Gives the month after a "yyyyMM" text, or an empty text when the input is not six digits naming
// a real month.
QString MesSeguinte(const QString &dataUltFech)
{
    const QString t = dataUltFech.trimmed();
    const QDate d(t.left(4).toInt(), t.right(2).toInt(), 1);
    if (t.size() != 6 || !soDigitos(t) || !d.isValid())
        return {};
    // Counting 35 days from the first passes the longest month and never reaches a second one.
    // "202412" starts at 1 December 2024, lands on 5 January 2025 and gives "202501"; "202302"
    // lands on 8 March and gives "202303".
    return d.addDays(35).toString("yyyyMM");
}

// The setting is compared as stored, without trimming or folding case. Empty or exactly "NÃO"
// means no, and any other text means yes.
bool MantemDatas(const QString &controle26)
{
    return !(controle26.isEmpty() || controle26 == u("NÃO"));
}

// Fills the state and the opening's own values from the control row and the settings. It has to
// run before ChecaOS, which uses vTipoReqOSTipo1, vTipoReqOSTipo2 and vAlteraEconomiaBaixa.
void LeParametrosAbertura(EstadoBaixa &e, Abertura &a)
{
    const db::Row ctl = bcPrimeira(contasBaixa().query(
        "SELECT Tipo_Rota_Leit, nivel_integ_sist, SugestaoMapaCad, data_ult_fech, OS_divide_natureza "
        "FROM Controle WHERE cod_controle = 1"));
    if (temLinha(ctl)) {
        e.vTipoRotaLeit = ctl.text("Tipo_Rota_Leit").trimmed();
        e.vNivelIntegSist = ctl.text("nivel_integ_sist").trimmed().toInt();
        e.vSugereMapaCad = ctl.text("SugestaoMapaCad").trimmed();
        e.vData_RefProc = MesSeguinte(ctl.text("data_ult_fech"));
        e.vOSDivideNatureza = ctl.text("OS_divide_natureza").trimmed();
    } else {
        // Without the control row every field it would have given gets a fixed value, so nothing
        // stays from an earlier read.
        e.vTipoRotaLeit = "1";
        e.vNivelIntegSist = 0;
        e.vSugereMapaCad = "N";
        e.vData_RefProc.clear();
        e.vOSDivideNatureza = "N";
    }
    a.controle14 = bcLerR("CONTROLE", 14);
    a.osBaixa1 = bcLerR("OSBAIXA", 1);
    a.osBaixa2 = bcLerR("OSBAIXA", 2);
    a.osBaixa3 = bcLerR("OSBAIXA", 3);
    a.osBaixa4 = bcLerR("OSBAIXA", 4);
    a.controle138 = bcLerC("CONTROLE", 138);
    // The second setting only matters when the first one admits electronic returns; otherwise
    // a.controle167 keeps the value it came with.
    if (a.controle138 == "SIM-OS" || a.controle138 == "SIM-TODOS")
        a.controle167 = bcLerC("controle", 167);
    a.webApi3 = bcLerC("WEBAPISERQUIA", 3);
    e.vControle043 = bcLerC("CONTROLE", 43);
    e.vControle118 = bcLerC("CONTROLE", 118);
    // The remote work-order database is in use per the requests system's
    // setting, where the system parameters window keeps it.
    e.vUsaReqRemoto = reqremoto::LeParametrosReqRemoto().vUsaReqRemoto;
    e.vBaixaReqRemoto = false;
    // The inner LIMIT 2 ends the search at the second row, however many reservoirs there are. The
    // flag needs at least two: a single reservoir leaves it false.
    e.vTemReservatorios =
        contasBaixa().scalar("SELECT COUNT(*) FROM (SELECT 1 AS x FROM Reservatorio LIMIT 2) t", {}, 0).toInt() >= 2;
    e.vExisteHidrometro = Existe_Hidrometro();
    // Asks only whether the conversion table has a row: a valid answer means yes, whatever its
    // value.
    a.existeNumOSConversao = reqBaixa().scalar("SELECT 1 FROM NUMOS_Conversao LIMIT 1").isValid();
    e.vAvisaSMSEmail = bcLerC("CONTROLE_SMSEMAIL", 1) == "S";
    e.vAvisaSMSEmail9 = bcLerC("CONTROLE_SMSEMAIL", 9) == "S";
    // A blank, a non-numeric or a negative setting ends as 0, which ChecaOS takes as "no request
    // type configured" and refuses orders of that origin. "45 x" gives 45 and "-2" gives 0.
    e.vTipoReqOSTipo1 = std::max(0, bcNumeroInicial(bcLerC("CONTROLE", 187)));
    e.vTipoReqOSTipo2 = std::max(0, bcNumeroInicial(bcLerC("CONTROLE", 200)));
    e.vReqControle016 = bcLerR("CONTROLE", 16).trimmed().toUpper() == "SIM";
    e.vCarregandoOS = false;
    a.controle26 = bcLerR("CONTROLE", 26);
    e.vEnterAvanca = bcLerR("CONTROLE", 33) == "SIM";
    e.vEnterNoHidrometro = false;
    e.vReqControle050 = bcLerR("CONTROLE", 50).trimmed() == "SIM";
    e.vAlteraEconomiaBaixa = bcLerC("CONTROLE", 271) == "SIM";
    e.vTipoAlteraEconomia = false;
}

// ---- lookups ----

QString Digitos(const QString &texto)
{
    // Only the ASCII digits are kept, so separators typed in a number vanish: "123456-01/2024-7"
    // becomes "1234560120247", the 13 digits BuscaPorRequerimento cuts up.
    QString d;
    for (QChar c : texto)
        if (c >= '0' && c <= '9')
            d += c;
    return d;
}

// Finds the single order of a request from the request's typed digits. The checks run in a fixed
// order and the first one that fails sets both resultado and its notice; only Carrega brings an
// order number in vNumOS. The padded text goes back in caixaTexto in every outcome.
BuscaRequerimento BuscaPorRequerimento(const QString &digitos)
{
    BuscaRequerimento b;
    // Missing digits are taken as leading zeros, so "12340120247" becomes "0012340120247". A
    // longer text is not cut.
    b.caixaTexto = digitos.rightJustified(13, '0');
    const QString &t = b.caixaTexto;
    // The 13 digits are six of number, two of month, four of year and one check digit.
    // "1234560120247" gives number 123456, and the reference is turned round to "202401", year
    // first, as the column keeps it.
    const qint32 numero = t.left(6).toInt();
    const QString referencia = t.mid(8, 4) + t.mid(6, 2);
    db::Connection &c = reqBaixa();

    db::Binds binds{numero, referencia};
    // Only what the lookup decides on: the load reads the whole row again.
    QString sql = "SELECT dv_requerimento, tipo_requerimento FROM Requerimento WHERE num_requerimento = ? AND "
                  "data_ref_requerimento = ?";
    // The restriction is part of the search itself, so a request on a street outside the
    // operator's municipalities is answered as not found.
    if (estado().RestringeMunicipio)
        sql += bcRestricaoMunicipio(c, "end_servico", binds);
    const db::Row req = bcPrimeira(c.query(sql + " LIMIT 1", binds));
    if (!temLinha(req)) {
        b.resultado = BuscaRequerimento::NaoEncontrado;
        b.aviso = bcAviso("Número de requerimento não encontrado. Verifique...!", caixa::Critico, "Controle de dados", false);
        return b;
    }
    // The check digit is compared only after the row is found, since the right digit is the one
    // stored with the request, not one worked out here.
    if (t.right(1).toInt() != req.integer("dv_requerimento")) {
        b.resultado = BuscaRequerimento::DigitoErrado;
        b.aviso = bcAviso("Dígito verificador incorreto. Verifique...!", caixa::Critico, "Controle de Dados", true);
        return b;
    }
    const db::Row tipo = bcPrimeira(c.query("SELECT emite_os FROM Tipo_Requerimento WHERE cod_requerimento = ? LIMIT 1",
                                          {req.integer("tipo_requerimento")}));
    if (!temLinha(tipo)) {
        b.resultado = BuscaRequerimento::SemTipo;
        b.aviso = bcAviso("Número de requerimento não encontrado na tabela 'TIPO_REQUERIMENTO'! Entre em contato.",
                        caixa::Critico, "Controle de dados", false);
        return b;
    }
    // Only an explicit "N" refuses; a blank column lets the search go on.
    if (tipo.text("emite_os").trimmed() == "N") {
        b.resultado = BuscaRequerimento::SemOS;
        b.aviso = bcAviso("Esse requerimento não possui OS. Verifique...!", caixa::Critico, "Controle de dados", false);
        return b;
    }
    // Cancelled orders count too: the clerk must then name the order. Two
    // rows tell "more than one" as well as a count would.
    const db::Rows ordens = c.query("SELECT num_os, ano_os, dv_os FROM OS WHERE num_requerimento = ? AND "
                                    "data_ref_requerimento = ? LIMIT 2",
                                    {numero, referencia});
    if (ordens.size() > 1) {
        b.resultado = BuscaRequerimento::VariasOS;
        b.aviso = bcAviso("Existe mais de uma OS para o requerimento informado. É necessário especificar o número da OS "
                        "para efetivar a baixa. Verifique...!",
                        caixa::Exclamacao, "Controle de dados", false);
        return b;
    }
    if (ordens.isEmpty()) {
        b.resultado = BuscaRequerimento::NenhumaOS;
        b.aviso = bcAviso("Não existe OS emitida para o número de requerimento informado! Entre em contato.",
                        caixa::Critico, "Controle de dados", false);
        return b;
    }
    const db::Row &os = ordens.front();
    b.resultado = BuscaRequerimento::Carrega;
    // Builds the 11 characters of an order number: six of number, four of year and the check
    // digit. Order 123 of 2024 with digit 5 gives "00012320245".
    b.vNumOS = zeros(os.integer("num_os"), 6) + zeros(os.integer("ano_os"), 4) + QString::number(os.integer("dv_os"));
    return b;
}

// Translates an order number of the old numbering through NUMOS_Conversao. An empty result covers
// both a text that is no number and a number without a conversion.
QString BuscaNumOSNova(const QString &textoAntigo)
{
    // The old numbers are numbers: typed text that is none cannot be one of them.
    const QString t = textoAntigo.trimmed();
    bool ok = false;
    const qint64 antigo = t.toLongLong(&ok);
    // Both tests are needed: toLongLong accepts a sign, which soDigitos is there to refuse, and it
    // fails on an empty text or on digits beyond 64 bits.
    if (!soDigitos(t) || !ok)
        return {};
    const db::Row r =
        bcPrimeira(reqBaixa().query("SELECT numos_novo FROM NUMOS_Conversao WHERE numos_antigo = ? LIMIT 1", {antigo}));
    if (!temLinha(r))
        return {};
    // Padded to the same 11 characters that BuscaPorRequerimento builds, in case the stored number
    // lost its leading zeros.
    return r.text("numos_novo").trimmed().rightJustified(11, '0');
}

// ---- load ----

bool NaturezaComeca(const QString &natureza, const QString &prefixo)
{
    // Text and prefix are folded the same way before comparing, so a difference that folding
    // removes does not matter. NaturezaContem does the same for a word anywhere in the text.
    return db::foldText(natureza).startsWith(db::foldText(prefixo));
}

bool NaturezaContem(const QString &natureza, const QString &palavra)
{
    return db::foldText(natureza).contains(db::foldText(palavra));
}

// Tells whether a two-digit section is listed in a Tipo_OS text, which is a run of two-character
// codes.
bool TemSecao(const QString &tipoOS, const QString &secao)
{
    const QString t = tipoOS.trimmed();
    if (t == "00")
        return false;
    // Steps by two so that a match cannot straddle two codes: "0213" holds "02" and "13", but not
    // "21". A plain contains would find "21". An odd last character is ignored.
    for (int i = 0; i + 2 <= t.size(); i += 2)
        if (t.mid(i, 2) == secao)
            return true;
    return false;
}

// Runs the check on the application's own connections; the other overload lets CarregaOS pass the
// pair it was given.
Checagem ChecaOS(EstadoBaixa &e) { return ChecaOS(reqBaixa(), contasBaixa(), e); }

// Checks whether the order numbered in `e` can be closed, r being the requests database and k the
// accounts one. Each step also stores what it read in `e`, and later steps build on it: step 15
// needs the connection's row from 8 and the type's from 12. A refusal keeps what the earlier steps
// stored, and passo tells how far the check went, which CarregaOS uses to decide what can be
// shown.
Checagem ChecaOS(db::Connection &r, db::Connection &k, EstadoBaixa &e)
{
    Checagem ch;
    // Ends the check with a refusal: every return through it carries the step's number and its
    // notice. `fim` is set only where the order or its request is not found.
    auto para = [&](int passo, Aviso a, bool fim = false) {
        ch.passo = passo;
        ch.recusa = std::move(a);
        ch.fim = fim;
        return ch;
    };

    // 2: cancelled orders are never found; without electronic returns only this system's.
    ch.passo = 2;
    const QString c138 = bcLerC("CONTROLE", 138);
    QString sql = "SELECT * FROM OS WHERE situacao <> '2' AND num_os = ? AND ano_os = ?";
    if (c138 != "SIM-OS" && c138 != "SIM-TODOS")
        sql += " AND tipo = 0";
    // Of an order number issued twice, the lowest request's (as the verdict change takes it).
    e.rsOS = bcPrimeira(r.query(sql + " ORDER BY num_requerimento NULLS LAST, data_ref_requerimento NULLS LAST LIMIT 1",
                                {e.numOS(), e.anoOS()}));
    if (!temLinha(e.rsOS))
        return para(3, bcAviso("Número de OS não encontrado. Verifique...!", caixa::Critico, "Controle de Dados", true), true);

    // From here on the request is the one the order's row names, and its number and reference key
    // the reads that follow.
    const qint32 numReq = qint32(e.rsOS.integer("num_requerimento"));
    const QString refReq = e.rsOS.text("data_ref_requerimento");

    // 4: orders raised by the accounts module belong to one configured request type each.
    const int tipo = int(e.rsOS.integer("tipo"));
    if (tipo != 0) {
        const Aviso origem{bcMensagemOrigem(), caixa::Informacao, "Controle de Dados", true};
        // An order of origin 1 or 2 whose request type is not configured is refused before its
        // request is read.
        if ((tipo == 1 && e.vTipoReqOSTipo1 == 0) || (tipo == 2 && e.vTipoReqOSTipo2 == 0))
            return para(4, origem);
        const db::Row q = bcPrimeira(r.query("SELECT tipo_requerimento FROM Requerimento WHERE num_requerimento = ? AND "
                                           "data_ref_requerimento = ? LIMIT 1",
                                           {numReq, refReq}));
        if (!temLinha(q)) {
            // The test above let through only those orders of origin 1 or 2 that have a configured
            // type, so a missing request always gives them the origin notice. The other message is
            // left for the remaining nonzero origins.
            if ((tipo == 1 && e.vTipoReqOSTipo1 != 0) || (tipo == 2 && e.vTipoReqOSTipo2 != 0))
                return para(4, origem);
            return para(4, bcAviso("Requerimento não encontrado, entre em contato com o suporte técnico!", caixa::Critico,
                                 "Controle de dados", false));
        }
        const qint64 tr = q.integer("tipo_requerimento");
        if (tr != e.vTipoReqOSTipo1 && tr != e.vTipoReqOSTipo2)
            return para(4, origem);
    }

    // 5
    if (e.dvOS() != e.rsOS.integer("dv_os") || e.rsOS.isNull("dv_os"))
        return para(5, bcAviso("Dígito incorreto. Verifique...!", caixa::Critico, "Controle de Dados", true));

    // 6
    e.rsRequerimento = bcPrimeira(r.query("SELECT * FROM Requerimento WHERE num_requerimento = ? AND "
                                        "data_ref_requerimento = ? LIMIT 1",
                                        {numReq, refReq}));
    // Without the request nothing below can be decided, so this refusal carries `fim`, as a
    // missing order does.
    if (!temLinha(e.rsRequerimento))
        return para(6, bcAviso("Número de requerimento não encontrado. Verifique...!", caixa::Critico, "Controle de Dados", true),
                    true);

    // 7
    if (estado().RestringeMunicipio) {
        // The street is bound first because its placeholder comes first in the text; the
        // municipality codes are added behind it when the IN list is built.
        db::Binds binds{e.rsRequerimento.value("end_servico")};
        QString conta = "SELECT COUNT(*) FROM Logradouro l INNER JOIN Bairro b ON l.cod_bairro = b.cod_bairro "
                        "INNER JOIN Localidade loc ON b.cod_localidade = loc.cod_localidade "
                        "WHERE l.cod_logradouro = ? AND loc.cod_municipio";
        conta += search::ListaIn(search::CodigosMunicipio(estado().MunicipiosOperador), binds);
        const QVariant n = k.scalar(conta, binds);
        // COUNT answers 0 when no row matches, so a null means that the query gave no value at
        // all. The two cases are told apart by the (b) and (a) in their notices.
        if (n.isNull())
            return para(7, bcAviso("Ordem de serviço pertence a um município com restrição de acesso (b). Verifique...!",
                                 caixa::Critico, "Controle de Dados", true));
        if (n.toInt() == 0)
            return para(7, bcAviso("Ordem de serviço pertence a um município com restrição de acesso (a). Verifique...!",
                                 caixa::Critico, "Controle de Dados", true));
    }

    // 8
    const qint64 codLigacao = e.rsRequerimento.integer("Cod_ligacao");
    e.rsUsuario = bcPrimeira(k.query("SELECT * FROM usuario WHERE cod_ligacao = ? LIMIT 1", {codLigacao}));
    // A missing connection row is not a refusal: many steps below test temLinha(e.rsUsuario), and
    // the meter is simply blank.
    e.vHidrometroUsuario = temLinha(e.rsUsuario) ? e.rsUsuario.text("Hidrometro") : QString();
    e.vExtensaoRamalAgua = e.vExtensaoRamalEsgoto = {};

    // 9
    e.rsPedidoLigacao = bcPrimeira(r.query("SELECT * FROM Pedido_Ligacao WHERE num_requerimento = ? AND "
                                         "data_ref_requerimento = ? LIMIT 1",
                                         {numReq, refReq}));
    e.vPedidoLigacao = temLinha(e.rsPedidoLigacao);
    // The && spares the query when there is no connection request. One type marked 'S' among those
    // of the request is enough.
    e.vDesmembramento =
        e.vPedidoLigacao &&
        r.scalar("SELECT 1 FROM Tipo_ligacao WHERE desmembramento = 'S' AND cod_tipo_ligacao IN "
                 "(SELECT cod_tipo_ligacao FROM Pedido_Ligacao_Tipo WHERE num_requerimento = ? AND "
                 "data_ref_requerimento = ?) LIMIT 1",
                 {numReq, refReq})
            .isValid();

    // 10
    if (e.vAlteraEconomiaBaixa)
        e.vTipoAlteraEconomia = r.scalar("SELECT 1 FROM Tipo_Requerimento WHERE Altera_Economia_BaixaOS = 'S' AND "
                                         "cod_requerimento = ? LIMIT 1",
                                         {e.rsRequerimento.integer("tipo_requerimento")})
                                    .isValid();

    // 11
    const db::Row &q = e.rsRequerimento;
    e.vTipoCobranca = int(q.integer("Tipo_Cobranca"));
    const int parcelas = int(q.integer("parcelas"));
    // With charge type 1 one instalment is taken off when there is more than one: 4 gives 3, while
    // a single one stays 1. Other charge types keep the number as stored.
    e.vParcelas = (e.vTipoCobranca == 1 && parcelas > 1) ? parcelas - 1 : parcelas;
    // Charge type 0 counts as "no charge" only for a request that has a connection.
    e.vSemCobranca = e.vTipoCobranca == 0 && codLigacao > 0;
    e.vDesconto = db::Dinheiro::deVariant(q.value("desconto"));
    e.vPossuiLigacao = q.text("possui_ligacao");

    // 12
    const qint64 tipoReq = q.integer("tipo_requerimento");
    e.rsTipoRequerimento = bcPrimeira(r.query("SELECT * FROM Tipo_Requerimento WHERE cod_requerimento = ? LIMIT 1", {tipoReq}));
    // The request exists but its type does not, so the notice names the code, padded to three
    // digits. The rows read so far stay in the state.
    if (!temLinha(e.rsTipoRequerimento))
        return para(12, Aviso{u("Tipo de requerimento (") + zeros(tipoReq, 3) + u(") não encontrado. Verifique...!"),
                              caixa::Critico, "Controle de Dados", true});

    // 13
    const db::Row &t = e.rsTipoRequerimento;
    // Looks for the word anywhere in the text, whereas PermissaoBaixa asks whether the text starts
    // with it.
    e.vOSVistoria = NaturezaContem(e.rsOS.text("natureza"), "VISTORIA");
    e.vInformaContasConsumo = t.text("Informa_Contas_e_Consumo");
    e.vEmiteVistoria = t.text("emite_vistoria");
    e.vTemDadosTecnicos = TemSecao(t.text("Tipo_OS"), "02");
    e.vTemDadosAdicionais = TemSecao(t.text("Tipo_OS"), "13");

    // 14
    if (estado().OperadorCAB && t.integer("origem_os") != 90)
        return para(14, bcAviso("Ordem de serviço não disponível para baixa. Verifique...!", caixa::Critico,
                              "Controle de Dados", true));

    // 15: a cut or a reconnection needs the connection in a state it applies to.
    if (!bcRequerimentoConcluido(q) && codLigacao > 0 && temLinha(e.rsUsuario)) {
        const QString cr = t.text("corte_relig").trimmed();
        const QString sit = e.rsUsuario.text("Situacao").trimmed();
        // Starts as allowed, so a corte_relig other than C, F or R puts no condition on the
        // connection.
        bool permitido = true, corte = true;
        if (cr == "C")
            permitido = sit == "P" || sit == "D" || sit == "A";
        else if (cr == "F")
            permitido = sit == "A";
        else if (cr == "R") {
            // A reconnection is possible from C, P or D. A "C" type asks for P, D or A and an "F"
            // type only for A, so a connection in A can be cut but not reconnected. `corte` only
            // picks the wording of the notice.
            permitido = sit == "C" || sit == "P" || sit == "D";
            corte = false;
        }
        if (!permitido)
            return para(15, Aviso{u("Atenção...! A ligação ") + zeros(codLigacao, 5) +
                                      (corte ? u(" não está disponível para o CORTE. Verifique...!")
                                             : u(" não está disponível para RELIGAÇÃO. Verifique...!")),
                                  caixa::Critico, "Controle de Dados", true});
    }
    // One past the last step, with no refusal set: the whole check went through.
    ch.passo = 16;
    return ch;
}

// Decides how much of a checked order the clerk may change: everything, only the result, nothing,
// or Mantem for a concluded request. It reads the rows ChecaOS stored, so it must follow a check
// that got as far as the request type. `av` is filled only for the concluded request.
Permissao PermissaoBaixa(EstadoBaixa &e, Aviso &av)
{
    const db::Row &q = e.rsRequerimento;
    const db::Row &t = e.rsTipoRequerimento;
    db::Connection &r = reqBaixa();
    const db::Dialect &d = r.dialect();
    e.vNumUltimaVistoria = 0;
    if (bcRequerimentoConcluido(q)) {
        av = bcAviso("ATENÇÃO...! Esta OS pertence a um requerimento que está como processo concluído. Qualquer "
                   "modificação ficará apenas arquivado no requerimento.",
                   caixa::Informacao, "Controle de Dados", true);
        e.vRequerimentoConcluido = true;
        return Permissao::Mantem;
    }
    const QString emiteVistoria = t.text("emite_vistoria");
    // A type that issues neither inspection nor estimate needs none of the tests below.
    if (emiteVistoria.left(2) == "00" && t.text("emite_orcamento").trimmed() != "S")
        return Permissao::Todos;

    const qint32 numReq = qint32(q.integer("Num_requerimento"));
    const QString refReq = q.text("Data_ref_requerimento");
    const int sit = int(q.integer("Situacao"));
    const QString natureza = e.rsOS.text("natureza");
    const bool vistoria = NaturezaComeca(natureza, "VISTORIA");
    // Inspections and estimates of a request below situation 90 must pass two tests here, its
    // situation and an inspection still open. Passing them only lets the order go on to the rules
    // further down, which still set the permission.
    if ((vistoria || NaturezaComeca(natureza, u("ORÇAMENTO:"))) && sit < 90) {
        const bool emite = emiteVistoria.left(2).toInt() > 0;
        // The request has to be at situation 3, or at 5 with "P" in ArqGeradoContasConsumo, and
        // its type must issue at least one inspection.
        if (!(emite && (sit == 3 || (sit == 5 && q.text("ArqGeradoContasConsumo").trimmed() == "P"))))
            return Permissao::Nenhum;
        bool aberta = false;
        for (const db::Row &pt : r.query("SELECT cod_tipo_ligacao FROM Pedido_Ligacao_Tipo WHERE num_requerimento = ? "
                                         "AND data_ref_requerimento = ?",
                                         {numReq, refReq})) {
            // A connection type that is no longer in the table is passed over, since without its
            // description there is nothing to search for.
            const db::Row tl = bcPrimeira(r.query("SELECT descricao FROM Tipo_Ligacao WHERE cod_tipo_ligacao = ? LIMIT 1",
                                                {pt.value("cod_tipo_ligacao")}));
            if (!temLinha(tl))
                continue;
            // Counts open orders of the request whose text has both the word and the type's
            // description. The description is escaped so that a % or _ in it matches itself and
            // not any text. The first type with an open order ends the loop.
            const int n = r.scalar("SELECT COUNT(*) FROM OS WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                   "AND situacao = '0' AND " +
                                       d.ciLike("natureza", "?") + " AND " + d.ciLike("natureza", "?"),
                                   {numReq, refReq, "%VISTORIA%", "%" + db::escapeLike(tl.text("descricao").trimmed()) + "%"},
                                   0)
                              .toInt();
            if (n > 0) {
                aberta = true;
                break;
            }
        }
        if (!aberta)
            return Permissao::Nenhum;
    }
    // Orders that are not inspections end here, estimates included. The charge marker in the
    // request's notes cuts the permission down to the result.
    if (!vistoria)
        return q.text("Observacao").contains(u("(# COBRANÇA ENVIADA PARA LANÇAMENTOS FUTUROS DIA"))
                   ? Permissao::SoResultado
                   : Permissao::Todos;
    if (sit <= 94)
        return Permissao::SoResultado;
    // Only the latest inspection on the same subject may still be changed.
    const QString assunto = natureza.mid(16).trimmed();
    // The inspection's number is the two characters after "VISTORIA " and its subject starts at
    // the 17th character. The latest order on the same subject, by year and then number, is
    // searched; only orders of tipo 0 count.
    const db::Row ult = bcPrimeira(r.query(
        "SELECT natureza FROM OS WHERE tipo = 0 AND num_requerimento = ? AND data_ref_requerimento = ? AND " +
            d.ciEquals("substr(natureza, 1, 8)", "?") + " AND " + d.ciLike("natureza", "?") +
            " ORDER BY ano_os DESC, num_os DESC LIMIT 1",
        {numReq, refReq, "VISTORIA", "%" + db::escapeLike(assunto) + "%"}));
    if (temLinha(ult))
        e.vNumUltimaVistoria = ult.text("natureza").mid(9, 2).toInt();
    // With "VISTORIA 02" as the latest, an order numbered 02 may have its result changed and one
    // numbered 01 nothing. If the search finds no row, vNumUltimaVistoria is still the 0 set at
    // the top.
    return natureza.mid(9, 2).toInt() == e.vNumUltimaVistoria ? Permissao::SoResultado : Permissao::Nenhum;
}

// ---- small routines ----

QString limparVirgula(const QString &vTexto, bool *tinha)
{
    // Walks from the right, so the first separator met is the last one typed: it becomes the
    // decimal point and the ones before it are dropped. "1.234,56" gives "1234.56", while a lone
    // separator is always the decimal one, so "1.234" stays "1.234".
    QString saida;
    bool achou = false;
    for (qsizetype i = vTexto.size() - 1; i >= 0; --i) {
        const QChar c = vTexto.at(i);
        if (c == '.' || c == ',') {
            if (!achou)
                saida.prepend('.');
            achou = true;
        } else {
            saida.prepend(c);
        }
    }
    // The caller may pass nullptr when it does not care whether a separator was there.
    if (tinha)
        *tinha = achou;
    return saida;
}

// Puts the code at the very end, behind enough blanks to push it out of sight, so that
// CodigoDoItem can read it back from the right. "Poda", 3 and "007" give "Poda   007".
QString TextoComCodigo(const QString &descricao, int brancos, const QString &codigo)
{
    return descricao + QString(brancos, ' ') + codigo;
}

qint64 CodigoDoItem(const QVariant &guardado, const QString &texto, int largura)
{
    // The stored code is preferred because the text gives only its last `largura` characters,
    // which would cut a longer code. Without one, "Poda   007" with width 3 gives 7, and a text
    // that is no number gives 0.
    if (guardado.isValid() && !guardado.isNull())
        return guardado.toLongLong();
    return texto.right(largura).trimmed().toLongLong();
}

// Cuts the group at `indice`, counted from 0, out of a run of three-digit groups. From "001000012"
// index 0 gives "001", index 1 an empty text because it is zero, and index 2 "012". An index past
// the end gives an empty text too.
QString GrupoDeTres(const QString &texto, int indice)
{
    const QString g = texto.mid(indice * 3, 3);
    return g.trimmed().isEmpty() || g.toInt() == 0 ? QString() : g;
}

// An empty answer stands both for a vehicle that is not found and for one with a blank plate.
QString PlacaVeiculo(db::Connection &req, qint64 veiculo)
{
    const db::Row v = bcPrimeira(req.query("SELECT placa FROM veiculo WHERE cod_veiculo = ? LIMIT 1", {veiculo}));
    return temLinha(v) ? v.text("placa").trimmed() : QString();
}

namespace {

// Tab 0's team: the scheduled teams of an open order, else who executed it.
void cgEquipes(db::Connection &r, const EstadoBaixa &e, CargaOS &k)
{
    const db::Binds os{e.numOS(), e.anoOS()};
    // Situation "0" is an open order: nobody has executed it yet, so the active schedule entries
    // give the teams.
    if (e.rsOS.text("situacao").trimmed() == "0") {
        for (const db::Row &l : r.query("SELECT cod_equipe FROM EQUIPE WHERE cod_equipe IN (SELECT cod_equipe FROM "
                                        "OS_AGENDAMENTO WHERE num_os = ? AND ano_os = ? AND situacao = 'A')",
                                        os))
            k.equipes << l.integer("cod_equipe");
        return;
    }
    const QString porEquipe = e.rsOS.text("PorEquipeMembro").trimmed();
    if (!e.rsOS.text("Executado_Por").trimmed().isEmpty() && porEquipe.isEmpty())
        return; // closed before teams were recorded: the window says so
    // "E" means that whole teams were recorded; any other value reads the members instead. The
    // flag switches both queries below, and both give the code under the same alias, so the loops
    // need not know which it was.
    const bool equipe = porEquipe == "E";
    for (const db::Row &l :
         r.query(equipe ? "SELECT DISTINCT cod_equipe AS codigo FROM os_equipe WHERE num_os = ? AND ano_os = ?"
                        : "SELECT DISTINCT cod_membro_exec AS codigo FROM os_equipe WHERE num_os = ? AND ano_os = ?",
                 os))
        k.equipes << l.integer("codigo");
    // Executors no longer active are shown as they were.
    for (const db::Row &l : r.query(
             equipe ? "SELECT DISTINCT descricao AS nome, cod_equipe AS codigo FROM equipe WHERE situacao <> 'A' AND "
                      "cod_equipe IN (SELECT cod_equipe FROM os_equipe WHERE num_os = ? AND ano_os = ?)"
                    : "SELECT nome, cod_membro AS codigo FROM equipe_membro WHERE situacao <> 'A' AND cod_membro IN "
                      "(SELECT cod_membro_exec FROM os_equipe WHERE num_os = ? AND ano_os = ?)",
             os))
        k.equipesInativas.push_back({l.integer("codigo"), TextoComCodigo(l.text("nome"), 100, zeros(l.integer("codigo"), 3))});
}

// The follow-up list: the types an open order offers, or what its closing raised.
void cgSeguintes(db::Connection &r, const EstadoBaixa &e, CargaOS &k)
{
    // Both branches give each item the same layout, description, blanks, then "#", "$" and "@"
    // before name, notes and code. For an open order there is no request yet, so dashes fill the
    // first two: type 45 ends in "#-$-@045".
    if (e.rsOS.text("situacao").trimmed() == "0") {
        for (const db::Row &t : r.query(
                 "SELECT t.Cod_requerimento, t.descricao FROM REQUERIMENTO_OS o INNER JOIN Tipo_requerimento t ON "
                 "t.Cod_requerimento = o.cod_requerimento_OS WHERE o.cod_requerimento = ? ORDER BY t.Cod_requerimento",
                 {e.rsRequerimento.value("tipo_requerimento")}))
            k.seguintes.push_back({t.integer("Cod_requerimento"),
                                   TextoComCodigo(t.text("descricao").trimmed(), 200,
                                                  "#-$-@" + zeros(t.integer("Cod_requerimento"), 3))});
        return;
    }
    // The LEFT JOIN keeps a raised request whose type is gone, with a blank description. Requests
    // in situation 7 are left out.
    for (const db::Row &q : r.query(
             "SELECT q.tipo_requerimento, q.nome_requerente, q.Observacao, t.descricao FROM requerimento q LEFT JOIN "
             "Tipo_requerimento t ON t.Cod_requerimento = q.tipo_requerimento WHERE q.num_requerimento_orig = ? AND "
             "q.data_ref_requerimento_orig = ? AND q.situacao <> 7 ORDER BY q.data_ref_requerimento, q.num_requerimento",
             {e.vNum_Requerimento, e.vData_Ref_Requerimento})) {
        QString nome = q.text("nome_requerente");
        // Cuts the mark and all that follows it off the requester's name; the blank before the
        // mark stays. The test is >= 0 because indexOf gives -1 when the mark is absent.
        if (const qsizetype via = nome.indexOf("(VIA BAIXA OS)"); via >= 0)
            nome = nome.left(via);
        const qint64 tipo = q.integer("tipo_requerimento");
        k.seguintes.push_back({tipo, TextoComCodigo(q.text("descricao").trimmed(), 200,
                                                    "#" + nome + "XXX$" + q.text("Observacao").trimmed() + "@" +
                                                        zeros(tipo, 3))});
    }
    // Reached only for an order that is not open, so it says that the closing really raised
    // something, not that types are on offer.
    k.seguintesFeitos = !k.seguintes.isEmpty();
}

void cgAltCad(db::Connection &r, const EstadoBaixa &e, CargaOS &k)
{
    k.altCad = r.query("SELECT Tipo_AltCad, alteracao FROM Requerimento_AltCad WHERE num_requerimento = ? AND "
                       "data_ref_requerimento = ? ORDER BY Tipo_AltCad",
                       {e.vNum_Requerimento, e.vData_Ref_Requerimento});
    // The whole rows are kept in k.altCad; type 17 is unpacked as well. In each saved entry the
    // first part is the term and the second the agreement's code, and both parts must be there.
    for (const db::Row &l : k.altCad)
        if (l.integer("Tipo_AltCad") == 17)
            // The agreement dialog finds these entries: the same builder as its own.
            for (const QStringList &c : LeConveniosGuardados(l.text("alteracao")))
                k.convenios.push_back({c[1].toLongLong(), EntradaConvenio(PrazoEntradaConvenio(c[0]),
                                                                          ItemConvenio(Busca_NomeConvenio(c[1]),
                                                                                       c[1].toLongLong()))});
}

void cgVistoria(db::Connection &r, const EstadoBaixa &e, CargaOS &k)
{
    // The options are renamed to vResp01 and so on because a.* already brings the answers as
    // resp01, and the two would clash. The inner join drops an answer whose question is no longer
    // registered.
    for (const db::Row &l : r.query(
             "SELECT a.*, c.Pergunta AS pergunta, c.Resp01 AS vResp01, c.Resp02 AS vResp02, c.Resp03 AS vResp03, "
             "c.Resp04 AS vResp04, c.Resp05 AS vResp05, c.Resp06 AS vResp06, c.Resp07 AS vResp07, c.Resp08 AS vResp08, "
             "c.Resp09 AS vResp09, c.Resp10 AS vResp10, c.TipoResp01, c.TipoResp02, c.TipoResp03, c.TipoResp04, "
             "c.TipoResp05, c.TipoResp06, c.TipoResp07, c.TipoResp08, c.TipoResp09, c.TipoResp10 FROM OS_Adicional08 a "
             "INNER JOIN OS_CadVistoria c ON a.cod_CadVistoria = c.cod_CadVistoria WHERE a.num_os = ? AND a.ano_os = ? "
             "ORDER BY a.OrdemExibicao NULLS FIRST",
             {e.numOS(), e.anoOS()})) {
        PerguntaCarga p;
        p.pergunta = l.text("pergunta").trimmed();
        for (int i = 0; i < 10; ++i) {
            const QString n = zeros(i + 1, 2);
            const QString opcao = l.text("vResp" + n).trimmed();
            // An option with type 1 ends in " :" and any other in ":"; the ending is part of the
            // text handed on. An empty option stays empty, without a lone colon.
            p.opcoes[i] = opcao.isEmpty() ? QString() : opcao + (l.integer("TipoResp" + n) == 1 ? " :" : ":");
            const QString resp = l.text("resp" + n).trimmed();
            // "N" and blank both show nothing, "S" shows an "x", and anything else is a written
            // answer shown as it is.
            p.respostas[i] = resp.isEmpty() || resp == "N" ? QString() : resp == "S" ? QString("x") : resp;
        }
        k.vistoria.push_back(p);
    }
}

db::Dinheiro cgDinheiro(const db::Row &r, const char *col) { return db::Dinheiro::deVariant(r.value(col)); }
QString cgSeNaoZero(db::Dinheiro v, const QString &texto) { return v.zero() ? QString() : texto; }
// The two helpers differ on a blank column: here only "N" gives "NÃO", so blank shows "SIM", while
// in cgSimSeS only "S" gives "SIM", so blank shows "NÃO". Swapping them changes what an unfilled
// field shows.
QString cgSimNao(const QString &v) { return v.trimmed() == "N" ? u("NÃO") : QString("SIM"); }
QString cgSimSeS(const QString &v) { return v.trimmed() == "S" ? QString("SIM") : u("NÃO"); }

// Tab 0's economy boxes in the order of the economies text.
const char *const kCaixasEconomia[] = {"MskEconomia_domiciliar", "MskTipo_Domiciliar", "MskEconomia_Comercial",
                                       "MskTipo_Comercial",      "MskEconomia_Industria", "MskTipo_Industria",
                                       "MskEconomia_Publica",    "MskTipo_Publica",     "MskEconomia_Outros",
                                       "MskTipo_Outros"};

QString cgDataTela(const QDateTime &d)
{
    // 1 January 1900 and anything earlier counts as no date and leaves the box empty.
    return d.isValid() && d.date() > QDate(1900, 1, 1) ? d.toString("dd/MM/yyyy") : QString();
}

QString cgHoraTela(const QDateTime &d)
{
    // An hour of 00:00 counts as not filled in, whatever its date.
    if (!d.isValid() || d == QDate(1900, 1, 1).startOfDay() || d.time() == QTime(0, 0))
        return {};
    return d.time().toString("HH:mm");
}

CaixasAba cgExecucao(const EstadoBaixa &e)
{
    CaixasAba t;
    t.mostra = true;
    t.textos = {{"TxtNome", e.rsRequerimento.text("nome_requerente").trimmed()},
                {"TxtData_OS_Emissao", cgDataTela(e.rsOS.dateTime("data_os_emissao"))},
                {"MskData_OS_Executado", cgDataTela(e.rsOS.dateTime("data_os_executado"))},
                {"MskData_OS_Termino", cgDataTela(e.rsOS.dateTime("data_os_termino"))},
                {"mskHoraInicio", cgHoraTela(e.rsOS.dateTime("hora_inicio"))},
                {"mskHoraTermino", cgHoraTela(e.rsOS.dateTime("hora_termino"))}};
    return t;
}

CaixasAba cgResultado(const EstadoBaixa &e)
{
    CaixasAba t;
    t.mostra = true;
    const qint64 km = e.rsOS.integer("VeiculoKm");
    t.textos = {{"MskVeiculoKm", km == 0 ? QString() : QString::number(km)},
                {"txtLacreHD", e.rsOS.text("LacreHD")},
                {"TxtDuracao", e.rsOS.text("duracao").trimmed()},
                {"txtObservacao", e.rsOS.text("observacao").trimmed()}};
    const QString s = e.rsOS.text("situacao").trimmed();
    // Only situations 3 and 4 carry a verdict. For any other no choice is added, not even a blank
    // one.
    if (s == "3" || s == "4")
        t.escolhas.push_back({"CmbDeferimento", s == "3" ? QString("SIM") : u("NÃO")});
    return t;
}

// Tab 2: the property examination.
CaixasAba cgAba2(const db::Row &a)
{
    CaixasAba t;
    // The assignment is meant: it records whether the tab has a row and, in the same step, leaves
    // with no texts when it has none.
    if (!(t.mostra = temLinha(a)))
        return t;
    for (const char *col : {"HidrLacrado", "HidrFunc", "ExisteFontProp", "ExisteRedeEsgo", "ImovelLigRedeEsgo",
                            "ExisteCaixaAgua", "ExisteVestigioVazAnt", "UsuDeclConsertoVaz", "HouveTrocaHidr"})
        t.escolhas.push_back({QString("Cmb") + col, cgSimNao(a.text(col))});
    const qint64 teste = a.integer("TesteUtilizado");
    // The column counts from 1 and the list from 0, so 1 to 5 become 0 to 4; anything else gives
    // -1, no item chosen.
    t.indices.push_back({"CmbTesteUtilizado", teste >= 1 && teste <= 5 ? int(teste) - 1 : -1});
    // The order of the letters is the order of the items in the list. A letter not among them
    // gives -1, again no item.
    const qsizetype contato = QStringList{"S", "N", "V", "I"}.indexOf(a.text("ConseguiuContatarVaz").trimmed());
    t.indices.push_back({"CmbConseguiuContatarVaz", int(contato)});
    const QString econ = a.text("economias");
    const char *caixas[] = {"MskEconomia_dom", "MskEconomia_Com", "MskEconomia_Ind", "MskEconomia_Pub",
                            "MskEconomia_Out"};
    for (int i = 0; i < 5; ++i)
        t.textos.push_back({caixas[i], GrupoDeTres(econ, i)});
    const qint64 pessoas = a.integer("NumPessoas");
    t.textos.push_back({"MskNumPessoas", pessoas == 0 ? QString() : zeros(pessoas, 3)});
    t.textos.push_back({"TxtTempoMoradia", a.text("tempoMoradia").trimmed()});
    return t;
}

// Tabs 3 and 7: the meter's accuracy tests, each reading in the box of its column.
CaixasAba cgLeituras(const db::Row &a, std::initializer_list<const char *> leituras,
                     std::initializer_list<const char *> percentuais = {})
{
    // Each box is named "Txt" plus its column, so a column's name in the caller's list must match
    // the box in the window. Readings get one decimal place and percentages two, and a zero leaves
    // its box empty.
    CaixasAba t;
    if (!(t.mostra = temLinha(a)))
        return t;
    for (const char *col : leituras) {
        const db::Dinheiro v = cgDinheiro(a, col);
        t.textos.push_back({QString("Txt") + col, cgSeNaoZero(v, NumeroBr(v, 1, 7))});
    }
    for (const char *col : percentuais) {
        const db::Dinheiro v = cgDinheiro(a, col);
        t.textos.push_back({QString("Txt") + col, cgSeNaoZero(v, NumeroBr(v, 2))});
    }
    return t;
}

CaixasAba cgAba3(const db::Row &a)
{
    CaixasAba t =
        cgLeituras(a, {"VLc_LeituraInicial", "VLc_LeituraFinal", "VLp_LeituraInicial", "VLp_LeituraFinal"});
    if (t.mostra) {
        const db::Dinheiro seg = cgDinheiro(a, "SegundoVazao");
        // Rounds to whole seconds before dropping the ten-thousandths: 7.6 becomes 8, held as
        // 80000, and shows "08". The zero test looks at the value before rounding.
        t.textos.push_back({"MskSegundoVazao", cgSeNaoZero(seg, zeros(seg.arredondado(0).decimos4() / 10000, 2))});
    }
    return t;
}

CaixasAba cgAba7(const db::Row &a)
{
    CaixasAba t = cgLeituras(a, {"QminimoInic", "QminimoFinal", "QtransicaoInic", "QtransicaoFinal", "QnominalInic",
                                 "QnominalFinal"},
                             {"QminimoPerc", "QtransicaoPerc", "QnominalPerc"});
    if (t.mostra)
        t.textos.push_back({"TxtResultado2", "-"});
    return t;
}

// Tab 8: the property, its economies and area from the connection when it
// has one; the front from the connection's row when there is one.
CaixasAba cgAba8(const EstadoBaixa &e, const db::Row &a, const db::Row &d07)
{
    CaixasAba t;
    t.mostra = true;
    // Ten groups of three digits, a number of economies and its type for each of five kinds. The
    // connection's columns are joined in that layout so the loop below reads them and the saved
    // text alike.
    QString econ;
    db::Dinheiro area;
    if (temLinha(e.rsUsuario)) {
        for (const char *c : {"economia_dom", "tipo_dom", "economia_com", "tipo_com", "economia_ind", "tipo_ind",
                              "economia_pub", "tipo_pub", "economia_out", "tipo_out"})
            econ += zeros(e.rsUsuario.integer(c), 3);
        area = cgDinheiro(e.rsUsuario, "Area_construida");
    } else {
        econ = a.text("Economias");
        area = cgDinheiro(a, "Area_construida");
    }
    const db::Row &frente = temLinha(d07) ? d07 : a;
    t.textos.push_back({"TxtCapacidadeReserv", a.text("CapacidadeReserv")});
    const char *tipos[] = {"dom", "com", "ind", "pub", "out"};
    // Each kind takes six characters. "002001000000" gives 002 and 001 for the first, while the
    // second has no economies, so neither its number nor its type is added.
    for (int i = 0; i < 5; ++i)
        if (econ.mid(i * 6, 3).toInt() > 0) {
            t.textos.push_back({QString("MskEconomia_") + tipos[i] + "3", econ.mid(i * 6, 3)});
            t.textos.push_back({QString("MskTipo_") + tipos[i] + "3", econ.mid(i * 6 + 3, 3)});
        }
    t.textos.push_back({"TxtArea_construida", NumeroBr(area, 2)});
    t.textos.push_back({"TxtTestada2", NumeroBr(cgDinheiro(frente, "testada"), 2)});
    t.escolhas.push_back({"CmbPasseio2", cgSimSeS(frente.text("Passeio"))});
    return t;
}

// Tab 9: the connection request's property data.
CaixasAba cgAba9(const db::Row &a)
{
    CaixasAba t;
    if (!(t.mostra = temLinha(a)))
        return t;
    for (const char *col : {"Passeio", "ColetaLixo", "LimpezaPub", "TerrenoBaldio"})
        t.escolhas.push_back({QString("Cmb") + col, cgSimSeS(a.text(col))});
    t.textos.push_back({"TxtTestada", NumeroBr(cgDinheiro(a, "testada"), 2)});
    return t;
}

} // namespace

// Checks the order numbered in `e` and gathers what the window shows of it, r being the requests
// database and c the accounts one. A refused order still brings the parts whose data the check had
// read by then; the rest is read only when nothing was refused.
CargaOS CarregaOS(db::Connection &r, db::Connection &c, EstadoBaixa &e)
{
    CargaOS k;
    k.checagem = ChecaOS(r, c, e);
    const db::Row &p = e.rsPedidoLigacao;
    // Step 9 is where the connection request is read, so only past it does vPedidoLigacao speak of
    // this order. An order refused at a later step still gets these boxes.
    if (k.checagem.passo > 9 && e.vPedidoLigacao) {
        const db::Binds pedido{p.value("num_pedido"), p.value("ano_pedido")};
        e.rsDadosAdicionais02 = bcPrimeira(
            c.query("SELECT * FROM DadosAdicionaisUsuario02 WHERE num_pedido = ? AND ano_pedido = ? LIMIT 1", pedido));
        k.pedido.mostra = true;
        if (p.integer("Condominio") == 3) {
            const db::Row m = bcPrimeira(c.query(
                "SELECT Cod_ligacao FROM DadosAdicionaisUsuario09 WHERE num_pedido = ? AND ano_pedido = ? LIMIT 1", pedido));
            if (temLinha(m)) {
                const qint64 cod = m.integer("Cod_ligacao");
                const db::Row u = bcPrimeira(c.query("SELECT dv_ligacao FROM usuario WHERE cod_ligacao = ? LIMIT 1", {cod}));
                // Shows the connection as five digits and, when its row is found, its check digit:
                // "00123-4", or just "00123" without the row.
                k.pedido.textos.push_back({"mskCodLigacao_HidromMestre",
                                           zeros(cod, 5) + (temLinha(u) ? "-" + u.text("dv_ligacao").trimmed() : QString())});
            }
        }
        const qint64 reserv = p.integer("Reservatorio");
        k.pedido.textos.push_back({"Mskreservatorio", reserv == 0 ? QString() : zeros(reserv, 5)});
        const QString econ = p.text("Economias");
        // The request's text holds ten groups of three in the order of kCaixasEconomia, number and
        // type by turns. Groups of zeros come out empty.
        for (int i = 0; i < 10; ++i)
            k.pedido.textos.push_back({kCaixasEconomia[i], GrupoDeTres(econ, i)});
    }
    // Step 10 must have run for vTipoAlteraEconomia to be this order's. These are the same boxes
    // as those of the connection request, but here a zero shows as "000" and not as an empty box.
    if (k.checagem.passo > 10 && e.vAlteraEconomiaBaixa && e.vTipoAlteraEconomia) {
        k.economias.mostra = true;
        // Without a connection there is nothing to copy (the old program's
        // "no current row", which the load passes over).
        const char *colunas[] = {"economia_dom", "tipo_dom", "economia_com", "tipo_com", "economia_ind",
                                 "tipo_ind",     "economia_pub", "tipo_pub", "economia_out", "tipo_out"};
        if (temLinha(e.rsUsuario))
            for (int i = 0; i < 10; ++i)
                k.economias.textos.push_back({kCaixasEconomia[i], zeros(e.rsUsuario.integer(colunas[i]), 3)});
    }
    // What was gathered above is returned together with the refusal; the header's fields and the
    // tabs stay blank.
    if (!k.checagem.recusa.vazio())
        return k;
    k.execucao = cgExecucao(e);
    k.resultado = cgResultado(e);
    // The header's fields, which the reads below are keyed by.
    e.vCod_Ligacao = qint32(e.rsRequerimento.integer("Cod_ligacao"));
    e.vNum_Requerimento = qint32(e.rsRequerimento.integer("Num_requerimento"));
    e.vData_Ref_Requerimento = e.rsRequerimento.text("Data_ref_requerimento");
    const db::Binds os{e.numOS(), e.anoOS()};
    const db::Binds req{e.vNum_Requerimento, e.vData_Ref_Requerimento};

    cgEquipes(r, e, k);
    cgSeguintes(r, e, k);
    // The setting is looked up only when the request type allows exchanging the meter; otherwise
    // trocaPorBotao keeps its default.
    if (e.rsTipoRequerimento.text("PermiteTrocaHD").trimmed() == "S")
        k.trocaPorBotao = LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "CONTROLE", 29) == "SIM";
    // The reading of the meter taken out, as the exchange record holds it:
    // the order's connection's record, as an order number issued twice has
    // one per connection.
    e.rsDadosAdicionais13 = bcPrimeira(c.query("SELECT * FROM DadosAdicionaisUsuario13 WHERE Num_os = ? AND ano_os = ? "
                                               "AND Cod_Ligacao = ? AND situacao NOT IN ('D') LIMIT 1",
                                               {e.numOS(), e.anoOS(), e.rsRequerimento.value("Cod_ligacao")}));
    // Situation 4 is the one cgResultado shows as "NÃO", and only then is the reason read. Code 0
    // does not count as a reason.
    if (e.rsOS.text("situacao").trimmed() == "4") {
        const db::Row imp = bcPrimeira(r.query(
            "SELECT cod_impedimento FROM OS_IMPEDIMENTO WHERE num_os = ? AND ano_os = ? AND cod_impedimento <> 0 LIMIT 1",
            os));
        if (temLinha(imp))
            k.impedimento = imp.integer("cod_impedimento");
    }
    // Two lists on purpose: the classifications the type offers now, active ones only, and below
    // those recorded on the order, which include retired ones with a mark for situation "C".
    for (const db::Row &l : r.query("SELECT cod_classif, descricao FROM OS_CadClassif WHERE cod_requerimento = ? AND "
                                    "situacao = 'A' ORDER BY cod_classif",
                                    {e.rsTipoRequerimento.value("Cod_requerimento")}))
        k.classificacoesTipo.push_back({l.integer("cod_classif"), l.text("descricao")});
    for (const db::Row &l : r.query("SELECT c.cod_classif, k.descricao, k.situacao FROM OS_Classif c INNER JOIN "
                                    "OS_CadClassif k ON k.cod_classif = c.cod_classif WHERE c.num_os = ? AND "
                                    "c.ano_os = ? ORDER BY c.cod_classif",
                                    os))
        k.classificacoesOS.push_back(
            {l.integer("cod_classif"), l.text("descricao"), l.text("situacao").trimmed() == "C"});
    // The loaded order's own request: an order number issued twice names
    // the other request's lines too, which the closing would write under
    // this one.
    for (const db::Row &l : r.query("SELECT cod_servico_e_outros, qtde, valor, valor_parcelado FROM Orcamento "
                                    "WHERE num_os = ? AND ano_os = ? AND num_requerimento = ? AND "
                                    "data_ref_requerimento = ? AND origem = 0 ORDER BY cod_servico_e_outros",
                                    {e.numOS(), e.anoOS(), e.rsOS.value("num_requerimento"),
                                     e.rsOS.value("data_ref_requerimento")}))
        k.servicos.push_back({l.integer("cod_servico_e_outros"), db::Dinheiro::deVariant(l.value("qtde")),
                              db::Dinheiro::deVariant(l.value("valor")),
                              db::Dinheiro::deVariant(l.value("valor_parcelado"))});
    // The table's name goes into the text because a name cannot be a bound value; the callers here
    // pass fixed names. The lambda returns a copy of the row, which therefore outlives the query's
    // result.
    auto adicional = [&](const char *tabela) {
        return bcPrimeira(
            r.query(QString("SELECT * FROM %1 WHERE num_os = ? AND ano_os = ? LIMIT 1").arg(tabela), os));
    };
    k.aba2 = cgAba2(adicional("OS_Adicional01"));
    k.aba3 = cgAba3(adicional("OS_Adicional02"));
    k.aba7 = cgAba7(adicional("OS_Adicional06"));
    cgAltCad(r, e, k);
    k.pavimentos = r.query("SELECT Local, TipoPiso, Dimensao01, Dimensao02 FROM OS_Adicional03 WHERE num_os = ? AND "
                           "ano_os = ? AND Indice <> 0 ORDER BY Indice",
                           os);
    // cgAba8 always marks its tab as shown, so the test for a row has to be made here.
    if (const db::Row a07 = adicional("OS_Adicional07"); temLinha(a07))
        k.aba8 = cgAba8(e, a07,
                        bcPrimeira(c.query("SELECT testada, Passeio FROM DadosAdicionaisUsuario07 WHERE cod_ligacao = ? "
                                           "LIMIT 1",
                                           {e.vCod_Ligacao})));
    // Kept whole for the caller as well as feeding tab 9 just below.
    k.pedidoAdic07 = bcPrimeira(r.query(
        "SELECT * FROM Pedido_LigacaoDadosAdic07 WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1", req));
    k.aba9 = cgAba9(k.pedidoAdic07);
    cgVistoria(r, e, k);
    // The technical data comes from the connection only when there is no connection request, which
    // has its own row read further up, and when the type has section 02.
    if (e.rsRequerimento.integer("Cod_ligacao") > 0 && !e.vPedidoLigacao && e.vTemDadosTecnicos)
        e.rsDadosAdicionais02 = bcPrimeira(c.query("SELECT * FROM DadosAdicionaisUsuario02 WHERE cod_ligacao = ? LIMIT 1",
                                                   {e.rsRequerimento.value("Cod_ligacao")}));
    return k;
}

// Stores the choices that differ from those read at opening. With nothing changed it returns
// before any transaction is opened.
void GravaEscolhas(const EscolhasBaixa &lidas, const EscolhasBaixa &atuais)
{
    QList<int> mudadas;
    // The first choice is not stored when it is now empty, so the earlier setting stays; the other
    // three may be stored empty.
    for (int i = 0; i < 4; ++i)
        if (atuais[i] != lidas[i] && !(i == 0 && atuais[i].isEmpty()))
            mudadas << i;
    if (mudadas.isEmpty())
        return;
    db::Transaction t(EscritaContas());
    // The list counts from 0 and the settings from 1, so choice 0 goes to "OSBAIXA" 1, which
    // LeParametrosAbertura reads as osBaixa1. The commit comes once, after the last one.
    for (int i : mudadas)
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "OSBAIXA", i + 1, atuais[i]);
    t.commit();
}

} // namespace baixa
} // namespace rq
