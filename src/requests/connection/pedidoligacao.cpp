/*
 * Supplies the connection-request window with what it shows and checks: control settings, the text
 * items of its lists, meter and date checks, and the request number drawn, shown and read back.
 * Most list items carry their code at the end of the text, behind the words or a run of blanks, so
 * the widths are part of the contract with whoever reads the choice. Most functions use the
 * connection handed in; ChecaAnexo and Verifica_ult_Hidrometro fetch their own. A few show a
 * message box themselves, which matters when a transaction is open.
 */
#include "requests/connection/pedidoligacao.h"

#include "common/caixa.h"
#include "common/codigobarras.h"
#include "common/consultas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/dinheiro.h"
#include "search/padrao.h"

namespace rq::ligacao {

using fixo::Ajusta;
using fixo::Zeros;

// Reads the single settings row. Without it the structure comes back with its defaults, and
// existe, set only once the row is found, is how the caller tells the two apart.
ControlePedido LeControlePedido(db::Connection &contas)
{
    ControlePedido c;
    const db::Rows r = contas.query("SELECT * FROM Controle WHERE cod_controle = 1");
    if (r.isEmpty())
        return c;
    const db::Row &l = r.front();
    c.existe = true;
    c.tipoRotaLeit = l.text("Tipo_Rota_Leit");
    c.diasVenc = int(l.integer("dias_venc"));
    c.buscaRedeProx = l.text("BuscaRedeProx");
    c.dataUltFech = l.text("Data_ult_fech_Requerimento").trimmed();
    c.nivelInteg = l.text("nivel_integ_sist").trimmed().toInt();
    c.icmsNomenclatura = l.text("ICMS_Nomenclatura").trimmed();
    c.dividaAtiva = l.text("PossuiDividaAtiva").trimmed() == "2";
    c.leituraComImpConta = int(l.integer("LeituraComImpConta"));
    c.utilizaTabAdicional = int(l.integer("UtilizaTabAdicional"));
    c.tabelaLixo = int(l.integer("Tabela_lixo"));
    c.osDivideNatureza = l.text("OS_divide_natureza");
    return c;
}

// No closing date gives an empty month, so a caller must be ready for an empty string as well as
// "yyyymm".
QString DataProc(const QString &dataUltFech)
{
    if (dataUltFech.trimmed().isEmpty())
        return {};
    return MesSeguinte(dataUltFech, 35);
}

// True only when the service's sewer percentage is zero to four decimals and its water percentage
// is above zero; a missing row gives false.
bool IcmsPadraoServico(db::Connection &contas)
{
    const db::Rows r = contas.query("SELECT perc_agua, perc_esgo FROM Servico WHERE cod_servico = 3");
    if (r.isEmpty())
        return false;
    return db::Dinheiro::deVariant(r.front().value("perc_esgo")).decimos4() == 0 &&
           db::Dinheiro::deVariant(r.front().value("perc_agua")).decimos4() > 0;
}

namespace {
// Pairs of start, counted from 1, and width, with no gaps: 20 + 3 + 8 + 3 + 26 + 3 + 25 + 3 = 91.
// The 3-wide fields take the " - " separators, and the street code follows from place 92, so
// changing a width moves the code.
const fixo::Layout kLinhaLogradouro = {{1, 20}, {21, 3}, {24, 8}, {32, 3}, {35, 26}, {61, 3}, {64, 25}, {89, 3}};
}

QString LinhaLogradouro(const QString &nome, const QString &tipo, const QString &bairro, const QString &localidade,
                        qint64 codigo)
{
    const QString sep = " - ";
    return fixo::escreve(kLinhaLogradouro, {nome.left(20), sep, tipo, sep, bairro, sep, localidade.trimmed(), sep}) +
           Zeros(codigo, 4);
}

int LarguraLinhaLogradouro() { return fixo::comprimento(kLinhaLogradouro) + 10; }

db::Read LeituraLogradouros(bool restringe, const QString &municipios)
{
    // The streets read in their own order, each district and locality found
    // by its key. Led by the districts (SQLite's own choice), every street
    // was a look-up by its code, in random order: once the register outgrew
    // the page cache each one read the file again, and the list grew faster
    // than its rows. The items keep the order the server gives.
    db::Read r;
    // Logradouros reads these columns by place, so their order here is fixed: code, name, type,
    // district, locality. CROSS JOIN is what makes SQLite keep the tables in the written order.
    r.sql = "SELECT logradouro.cod_logradouro, logradouro.nome_logradouro, logradouro.Tipo, bairro.nome_bairro, "
            "localidade.Nome_Localidade FROM Logradouro CROSS JOIN Bairro CROSS JOIN Localidade "
            "WHERE logradouro.cod_logradouro > 0 AND logradouro.cod_bairro = bairro.cod_bairro "
            "AND bairro.cod_localidade = localidade.cod_localidade";
    // ListaIn receives r.binds together with the codes, so the condition and its values travel in
    // the same db::Read.
    if (restringe)
        r.sql += " AND localidade.cod_municipio" + search::ListaIn(search::CodigosMunicipio(municipios), r.binds);
    r.sql += " AND logradouro.situacao = 'A'";
    return r;
}

// Each item keeps the code twice, in the text and as its own value.
QVector<Item> Logradouros(db::Connection &contas, bool restringe, const QString &municipios)
{
    const db::Read leitura = LeituraLogradouros(restringe, municipios);
    const db::Rows r = contas.query(leitura.sql, leitura.binds);
    QVector<Item> out;
    out.reserve(r.size());
    // By the places of the select list: no name looked up five times a street.
    for (const db::Row &l : r) {
        const qint64 cod = l.integerAt(0);
        out.push_back({LinhaLogradouro(l.textAt(1), l.textAt(2), l.textAt(3), l.textAt(4), cod), cod});
    }
    return out;
}

QString LinhaMaterial(const QString &descricao, qint64 codigo)
{
    return Ajusta(descricao.trimmed(), 30) + Zeros(codigo, 2);
}

// Returns six lists indexed by tipo, 0 to 5, empty ones included, so the caller can index without
// a test. A row with another tipo is passed over, since it would index outside the vector.
QVector<QVector<Item>> Materiais(db::Connection &contas)
{
    QVector<QVector<Item>> out(6);
    for (const db::Row &l : contas.query("SELECT * FROM MaterialRedeRamal WHERE codigo <> 0 ORDER BY tipo NULLS FIRST")) {
        const qint64 tipo = l.integer("tipo");
        if (tipo < 0 || tipo > 5)
            continue;
        out[int(tipo)].push_back({LinhaMaterial(l.text("Descricao"), l.integer("codigo")), l.integer("codigo")});
    }
    return out;
}

// The last five characters identify the row: three digits of the service, two of the index. The
// join leaves out a Servico_aux row whose service is not in Servico.
QStringList ServicosAux(db::Connection &contas)
{
    QStringList out;
    const db::Rows r = contas.query(
        "SELECT servico.nome_servico, servico_aux.indice_servico, servico_aux.cod_servico, servico_aux.vl_fixo, "
        "servico_aux.tipo_cobranca, servico_aux.perc_agua, servico_aux.perc_esgo, servico_aux.categoria, "
        "servico_aux.complemento FROM Servico_aux, Servico WHERE servico_aux.cod_servico = servico.cod_servico");
    for (const db::Row &l : r) {
        const int cod = int(l.integer("cod_servico")), indice = int(l.integer("indice_servico"));
        out << Monta_DescricaoCobranca(cod, indice, l.text("nome_servico").left(20), l.text("tipo_cobranca"),
                                       db::Dinheiro::deVariant(l.value("perc_agua")),
                                       db::Dinheiro::deVariant(l.value("perc_esgo")),
                                       db::Dinheiro::deVariant(l.value("vl_fixo")), l.text("categoria"),
                                       l.text("complemento")) +
                   QString(30, ' ') + Zeros(cod, 3) + Zeros(indice, 2);
    }
    return out;
}

// padrao receives the full item text, ready to be matched with the list. It is cleared first, so
// it stays empty when no row is marked; with several marked, the last in code order stays.
QStringList TiposCobrancaCad(db::Connection &contas, QString &padrao)
{
    QStringList out;
    padrao.clear();
    for (const db::Row &l : contas.query("SELECT * FROM tipo_cobranca ORDER BY tipo_cobranca")) {
        const QString item = Zeros(l.integer("tipo_cobranca"), 2) + " " + l.text("descricao").trimmed();
        out << item;
        if (l.text("tipoPadrao") == "S")
            padrao = item;
    }
    return out;
}

// Bank 1, agency 123 begins "001 - 0123", then four blanks and the names in brackets. Bank and
// agency sit at fixed places as long as they fit in 3 and 4 digits.
QString LinhaBanco(const db::Row &b)
{
    return Zeros(b.integer("Cod_banco"), 3) + " - " + Zeros(b.integer("Cod_agencia"), 4) + "    (" +
           b.text("nome_banco").trimmed() + "-" + b.text("nome_agencia").trimmed() + ")";
}

// Agency 0 is skipped because that row stands for the bank itself; MascaraContaBanco reads its
// account mask from it.
QStringList BancosAgencias(db::Connection &contas)
{
    QStringList out;
    for (const db::Row &l : contas.query("SELECT * FROM banco"))
        if (l.integer("Cod_agencia") != 0)
            out << LinhaBanco(l);
    return out;
}

const QStringList kItensCondominio = {QString::fromUtf8("Não                         0"),
                                      "Mestre                      1", "Dependente                  3"};

// The last character of an item is its code. For 01, 03 and 04 the blanks fill the text to 52
// characters, such as 26 + 26 and 30 + 22, counted after the UTF-8 is decoded. An unlisted
// configuration gives an empty list.
QStringList ItensRateio(const QString &configuracao)
{
    auto item = [](const char *texto, int brancos, char codigo) {
        return QString::fromUtf8(texto) + QString(brancos, ' ') + QChar(codigo);
    };
    const QString c = configuracao.trimmed();
    if (c == "01")
        return {item("Cobrança na ligação mestre", 26, '1'), item("Cobrança na ligação dependente", 22, '2')};
    if (c == "03" || c == "04")
        return {item("(CONF.1) Cobrança na ligação mestre", 17, '1'),
                item("(CONF.1) Cobrança na ligação dependente", 13, '2'),
                c == "03" ? item("(CONF.3) Cobrança na ligação dependente", 13, '4')
                          : item("(CONF.4) Cobrança na ligação dependente", 13, '5')};
    if (c == "05")
        return {item("Cobrança na ligação dependente", 13, '2')};
    return {};
}

// Also keys, not just labels: CalculaParcelas, DefineValor and CobraPrimeiraParcela compare these
// texts whole. Changing one here means changing it there. An unknown code gives an empty text.
QString TextoTipoCobranca(int codigo)
{
    switch (codigo) {
    case 0: return u("Sem cobrança");
    case 1: return u("Cobrança imediata/parcelada");
    case 2: return u("Cobrança imediata e OS parcelada");
    case 3: return u("Cobrança efetuada no Ruvado v Eroriza");
    default: return {};
    }
}

// "S" offers codes 1 and 2, "N" neither, and any other value, blank included, code 1 alone. "Sem
// cobrança" is added without a condition, so the list is never empty.
QStringList ItensTipoCobranca(const QString &emiteConta, const QString &informaContas)
{
    QStringList out;
    if (emiteConta != "N")
        out << TextoTipoCobranca(1);
    if (emiteConta == "S")
        out << TextoTipoCobranca(2);
    if (informaContas != "N")
        out << TextoTipoCobranca(3);
    out << TextoTipoCobranca(0);
    return out;
}

// With 1, 2 and 5 in use the recursion yields 1, 2, 5 and then NULL, as nothing is greater than 5;
// the NULL row ends it and the outer WHERE drops it. An empty table starts at NULL and gives no
// rows. The last SELECT adds the blank entry back only if some customer has no diameter.
QString LeituraDiametros()
{
    // The diameters in use, each found from the last one by the index, a
    // step per diameter: a DISTINCT read every customer of the register at
    // each opening of the window. A customer without one gives the blank
    // entry, where the server orders it.
    return "WITH RECURSIVE d(v) AS (SELECT MIN(diametro_hidr) FROM usuario UNION ALL "
           "SELECT (SELECT MIN(u.diametro_hidr) FROM usuario u WHERE u.diametro_hidr > d.v) FROM d "
           "WHERE d.v IS NOT NULL) "
           "SELECT v AS diametro_hidr FROM d WHERE v IS NOT NULL UNION ALL "
           "SELECT NULL WHERE EXISTS (SELECT 1 FROM usuario WHERE diametro_hidr IS NULL) ORDER BY 1";
}

QStringList Diametros(db::Connection &contas)
{
    QStringList out;
    for (const db::Row &l : contas.query(LeituraDiametros()))
        out << l.text("diametro_hidr");
    return out;
}

int ContaReservatorios(db::Connection &contas)
{
    return contas.scalar("SELECT COUNT(*) FROM Reservatorio", {}, 0).toInt();
}

bool ExisteReservatorio(db::Connection &contas, qint64 reservatorio)
{
    return contas.scalar("SELECT 1 FROM Reservatorio WHERE reservatorio = ? LIMIT 1", {reservatorio}).isValid();
}

// No value means the bank has no row for agency 0; a mask stored as 0 comes back as 0, so the two
// cases stay distinct.
std::optional<qint64> MascaraContaBanco(db::Connection &contas, qint64 codBanco)
{
    const db::Rows r =
        contas.query("SELECT Mascara_ContaCorrente FROM Banco WHERE cod_banco = ? AND cod_agencia = 0", {codBanco});
    if (r.isEmpty())
        return std::nullopt;
    return r.front().integer("Mascara_ContaCorrente");
}

// Changes the caller's text: a blank subcategory becomes "0" and stays so even when the check
// fails. Text that is no whole number is not queried and counts as not registered. The box is
// shown here, so the caller need only act on the false.
bool ChecaAnexo(const QString &categoria, QString &subCategoria)
{
    if (subCategoria.trimmed().isEmpty())
        subCategoria = "0";
    bool ok = false;
    const qint64 sub = subCategoria.trimmed().toLongLong(&ok);
    const bool existe =
        ok && ConexaoContas()
                  .scalar("SELECT 1 FROM anexo WHERE cod_tarifa = 1 AND categ = ? AND sub_categ = ? LIMIT 1",
                          {categoria, sub})
                  .isValid();
    if (!existe) {
        caixa::Beep();
        caixa::MsgBox(u("A sub categoria informada não está cadastrada no anexo tarifário. Verifique...!"),
                      caixa::Critico, "Controle de Dados");
    }
    return existe;
}

// Checks in order: length, first letter, two digits of the year, serial. With the ten-character
// rule "A22B123456" passes: A is in the set, 22 is the year, B is not checked and 123456 is the
// serial. The number comes back in capitals whatever the verdict, and empty input returns at once
// with nothing to look up.
ConferenciaHidrometro ConfereHidrometro(const QString &texto, const QString &configuracao)
{
    ConferenciaHidrometro c;
    c.numero = texto.toUpper();
    if (texto.isEmpty())
        return c;
    const bool semFormato = configuracao == "S";
    const bool doze = configuracao == "2";
    int tamanho = doze ? 12 : 10;
    if (c.numero.size() != tamanho) {
        if (semFormato) {
            c.formato = FormatoHidrometro::SemConferencia;
            return c;
        }
        // Under the twelve-character rule ten are accepted too; tamanho drops to 10 so that the
        // serial check below starts at the right place.
        if (doze && c.numero.size() == 10) {
            tamanho = 10;
        } else {
            c.formato = doze ? FormatoHidrometro::L12 : FormatoHidrometro::L10;
            return c;
        }
    }
    // Reached only with an accepted length, so the at() calls below stay in range. Under "S" the
    // number is looked up in the register without a check of its characters, but only if it has
    // ten.
    c.consultaCadastro = true;
    if (semFormato) {
        c.formato = FormatoHidrometro::SemConferencia;
        return c;
    }
    // Compares with '0' to '9' because QChar's isDigit would also accept the digits of other
    // scripts.
    auto digito = [](QChar ch) { return ch >= '0' && ch <= '9'; };
    if (!QString("XYABCDEFGJKLM").contains(c.numero.at(0))) {
        c.formato = FormatoHidrometro::P1;
    } else if (!digito(c.numero.at(1)) || !digito(c.numero.at(2))) {
        c.formato = FormatoHidrometro::Ano;
    } else {
        c.formato = FormatoHidrometro::Valido;
        // The serial starts at index 4 of ten characters and at index 5 of twelve, where the maker
        // takes two places: "A22BC1234567" has the serial 1234567.
        for (int i = tamanho == 12 ? 5 : 4; i < tamanho; ++i)
            if (!digito(c.numero.at(i)))
                c.formato = FormatoHidrometro::Serie;
    }
    // Takes back the look-up set above unless the format is valid, so a malformed number is not
    // searched for.
    c.consultaCadastro = c.formato == FormatoHidrometro::Valido;
    return c;
}

namespace {

// One table for both messages: indented within the length text, flush left in the first-letter
// text. espacoExtraA only picks between two spacings of the "A" line.
QStringList tabelaDesignacao(const QString &recuo, bool espacoExtraA)
{
    return {recuo + u("X - 1/2'' e vazão máx. 1,20 m3/h"),
            recuo + u("Y - 1/2'' e vazão máx. 1,50 m3/h"),
            recuo + (espacoExtraA ? u("A -  1/2'' e vazão máx. 3,00 m3/h") : u("A - 1/2'' e vazão máx. 3,00 m3/h")),
            recuo + u("B - 3/4'' e vazão máx. 5,00 m3/h"),
            recuo + u("C - 3/4'' e vazão máx. 7,00 m3/h"),
            recuo + u("D - 1'' e vazão máx. 10,00 m3/h"),
            recuo + u("E - 1 1/2'' e vazão máx. 20,00 m3/h"),
            recuo + u("F - 2'' e vazão máx. 30,00 m3/h")};
}

} // namespace

// Valido and SemConferencia give an empty text, so an empty result means there is nothing to tell
// the clerk. The "&" offered for the fourth place gets through because ConfereHidrometro does not
// check that character.
QString MensagemHidrometro(FormatoHidrometro f)
{
    switch (f) {
    case FormatoHidrometro::L10:
    case FormatoHidrometro::L12: {
        const bool doze = f == FormatoHidrometro::L12;
        QStringList l;
        l << (doze ? u("A marca/série deverá conter 10 ou 12 dígitos, ou seja: ")
                   : u("A marca/série deverá conter 10 dígitos, ou seja: "))
          << ""
          << u(" - 1o. dígito deverá conter a letra correspondente à designação do hidrômetro quanto à vazão, conforme "
               "tabela abaixo:")
          << tabelaDesignacao("   ", true) << "" << u(" - 2o. e 3o. dígitos o ano de fabricação;") << ""
          << (doze ? u(" - 4o. dígito a marca do fabricante(4o. e 5o. dígitos caso hidr. com 12 dígitos);")
                   : u(" - 4o. dígito a marca do fabricante (Informe & para virar com 999.999);"))
          << ""
          << (doze ? u(" - 5o. dígito em diante o no. de série do hidrômetro (6o. dígito em diante, caso hidr. com 12 "
                       "dígitos).")
                   : u(" - 5o. dígito em diante (6 digitos) o no. de série do hidrômetro."));
        return l.join("\n");
    }
    case FormatoHidrometro::P1:
        return (QStringList() << u("O 1o. dígito está incorreto, pois deverá conter a letra correspondente à designação "
                                   "do hidrômetro quanto à diâmetro e vazão, conforme tabela abaixo:")
                              << tabelaDesignacao("", false))
            .join("\n");
    case FormatoHidrometro::Ano: return u("Ano de fabricação inválido...!");
    case FormatoHidrometro::Serie: return u("Número sequencial inválido...!");
    default: return {};
    }
}

// True when the number is already in use. Customers are searched first, and the requests, on the
// other connection, only when no customer has it.
bool Verifica_ult_Hidrometro(const QString &numero)
{
    if (numero.isEmpty())
        return false;
    // Case counts; trailing blanks do not (fixed-width columns keep them).
    QString n = numero;
    while (n.endsWith(' '))
        n.chop(1);
    if (ConexaoContas().scalar("SELECT 1 FROM usuario WHERE RTRIM(hidrometro) = ? LIMIT 1", {n}).isValid())
        return true;
    return ConexaoRequerimento()
        .scalar("SELECT 1 FROM pedido_ligacao WHERE RTRIM(hidrometro) = ? LIMIT 1", {n})
        .isValid();
}

// With vTipo 1 the number is drawn in the transaction the caller has open and is undone with it.
// Otherwise it is drawn and committed at once, so it stays spent even if the request is never
// saved. 0 means the counter row is missing; the caller must test for it before using the number.
qint32 Busca_Ultimo_Codigo(db::Connection &c, int vTipo)
{
    auto sorteia = [&c] {
        return qint32(c.drawCounter(TabelaRequerimento(c, "UltNum_requerimento"), "Num_requerimento", "indice = 1"));
    };
    auto existe = [&c] {
        return c.scalar("SELECT 1 FROM " + TabelaRequerimento(c, "UltNum_requerimento") + " WHERE indice = 1").isValid();
    };
    if (!existe()) {
        // Inside the caller's transaction no box may wait: the caller shows it.
        if (vTipo != 1) {
            caixa::Beep();
            caixa::MsgBox(u(kErroUltimoRequerimento), caixa::Critico, "Controle de Dados");
        }
        return 0;
    }
    if (vTipo == 1)
        return sorteia();
    db::Transaction t(c);
    const qint32 n = sorteia();
    t.commit();
    return n;
}

// Number 123 of "202405" is shown as "000123.052024-" and the check digit. The digit is worked out
// on "00123052024", with the number filled to five places and not the six shown; using six there
// could change the digit of numbers already given out.
QString NumeroMostrado(qint32 numero, const QString &dataRef)
{
    const QString mesAno = dataRef.right(2) + dataRef.left(4);
    return Zeros(numero, 6) + "." + mesAno + "-" + QString::number(Calcula_DVGuia(Zeros(numero, 5) + mesAno));
}

// The reverse of NumeroMostrado: "000123.052024-..." gives 123 and "202405". The number must fill
// its six places, since the month is taken from the eighth character on. What follows the month is
// not read, and on false both outputs keep their old values.
bool LeNumeroMostrado(const QString &texto, qint32 &numero, QString &dataRef)
{
    const QString t = texto.trimmed();
    const QString num = t.left(6), mesAno = t.mid(7, 6);
    if (!fixo::Numerico(num) || !fixo::Numerico(mesAno) || mesAno.size() != 6)
        return false;
    numero = qint32(num.toLongLong());
    dataRef = mesAno.right(4) + mesAno.left(2);
    return true;
}

// An empty number passes, as the field may be left blank. Only the length is looked at, so the
// text must come without brackets, blanks or dashes.
bool TelefoneValido(const QString &digitos)
{
    return digitos.isEmpty() || digitos.size() == 10;
}

bool CelularValido(const QString &digitos)
{
    return digitos.isEmpty() || digitos.size() == 10 || digitos.size() == 11;
}

// "05032024" is 5 March 2024. A wrong length or a non-digit gives a null date, and so does a day
// that does not exist, such as "31022024", through QDate; the caller tests isValid for all three.
QDate DataDigitada(const QString &digitos)
{
    if (digitos.size() != 8 || !fixo::Numerico(digitos))
        return {};
    return QDate::fromString(digitos.left(2) + "/" + digitos.mid(2, 2) + "/" + digitos.right(4), "dd/MM/yyyy");
}

// No value means the text is not a number; otherwise it comes back rewritten with two decimals,
// ready to replace what was typed.
std::optional<QString> Medida(const QString &texto)
{
    bool ok = false;
    const db::Dinheiro v = db::Dinheiro::deTexto(texto, &ok);
    if (!ok)
        return std::nullopt;
    return FormataNumero(v, 2, true);
}

} // namespace rq::ligacao
