/*
 * Checks, looks up and records water meters for the closing. A typed number goes through the
 * format rule and register lookups; the panel and register functions read and write a meter's
 * data; the accuracy functions work on texts alone. A meter exchange runs in three steps, which
 * GravaTrocaDaBaixa chains: LeTrocaHidrometro finds the last known reading, TrocaPedeConfirmacao
 * decides whether a lower final reading needs the clerk's word, and GravaTrocaHidrometro writes
 * the record and the history. The number comparison in hdIgual is shared by the SQL here that
 * searches by meter number.
 */
#include "orders/closing/baixa_hidrometro.h"
#include "orders/closing/baixa_entrada.h"

#include "common/consultas_os.h"
#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/dinheiro.h"

#include <QStringList>

namespace rq::baixa {

namespace {

// First letters the number rule accepts. X is among them although DiametroProposto has no diameter
// for it.
const QString kLetrasHidrometro = "XYABCDEFGJKLM";

// The register's number compared as the old server did: case and trailing blanks ignored.
QString hdIgual(const db::Connection &c, const QString &coluna)
{
    // Leaves one placeholder in the SQL, so the caller must bind the number at the position where
    // this text is inserted.
    return c.dialect().ciEquals("TRIM(" + coluna + ")", "TRIM(?)");
}

} // namespace

// ---- the number rule ----

QString MensagemFormatoHidrometro(bool doze)
{
    const QStringList linhas = {
        doze ? u("A marca/série deverá conter 12 dígitos, ou seja: ") : u("A marca/série deverá conter 10 dígitos, ou seja: "),
        "",
        u(" - 1o. dígito deverá conter a letra correspondente à designação do hidrômetro quanto à diâmetro e vazão, "
          "conforme tabela abaixo:"),
        u("   Y - 1/2'' e vazão máx. 1,50 m3/h"),
        u("   A - 1/2'' e vazão máx. 3,00 m3/h"),
        u("   B - 3/4'' e vazão máx. 5,00 m3/h"),
        u("   C - 3/4'' e vazão máx. 7,00 m3/h"),
        u("   D - 1'' e vazão máx. 10,00 m3/h"),
        u("   E - 1 1/2'' e vazão máx. 20,00 m3/h"),
        u("   F - 2'' e vazão máx. 30,00 m3/h"),
        "",
        u(" - 2o. e 3o. dígitos o Ano de Fabricação;"),
        "",
        doze ? u(" - 4o. e 5o. Dígitos a Marca do Fabricante;") : u(" - 4o. Dígito a Marca do Fabricante;"),
        "",
        doze ? u(" - 6o. dígito em diante (7 digitos) o no. de série do hidrômetro.")
             : u(" - 5o. dígito em diante (6 digitos) o no. de série do hidrômetro."),
    };
    return linhas.join("\r\n");
}

QString MensagemPrimeiraLetraHidrometro()
{
    return QStringList{u("O 1o. dígito está incorreto, pois deverá conter a letra correspondente à designação do "
                         "hidrômetro quanto à diâmetro e vazão, conforme tabela abaixo:"),
                       u("X - 1/2'' e vazão máx. 1,20 m3/h"),
                       u("Y - 1/2'' e vazão máx. 1,50 m3/h"),
                       u("A - 1/2'' e vazão máx. 3,00 m3/h"),
                       u("B - 3/4'' e vazão máx. 5,00 m3/h"),
                       u("C - 3/4'' e vazão máx. 7,00 m3/h"),
                       u("D - 1'' e vazão máx. 10,00 m3/h"),
                       u("E - 1 1/2'' e vazão máx. 20,00 m3/h"),
                       u("F - 2'' e vazão máx. 30,00 m3/h")}
        .join("\r\n");
}

// Returns the number in upper case with at most one message: aviso only informs, recusa rejects.
// Under `livre` neither is set, whatever the text. A controle163 of "2" asks for twelve
// characters, any other value for ten.
FormatoHidrometro ChecaFormatoHidrometro(const QString &texto, const QString &controle163, bool livre)
{
    FormatoHidrometro f;
    f.numero = texto.toUpper();
    const bool doze = controle163.trimmed() == "2";
    const int esperado = doze ? 12 : 10;
    int tamanho = esperado;
    if (f.numero.size() != esperado) {
        // Ten characters are accepted under the twelve setting too, and are then checked with the
        // ten-character layout.
        if (doze && f.numero.size() == 10) {
            tamanho = 10;
        } else {
            // The wrong length only informs; no character test runs on it.
            if (!livre)
                f.aviso = MensagemFormatoHidrometro(doze);
            return f;
        }
    }
    if (livre)
        return f;
    // The length is 10 or 12 by now, so the first three positions exist. The serial starts at
    // index 4 in the short layout and 5 in the long one: "Y12A123456" tests "123456", and
    // "A12AB1234567" tests "1234567". The manufacturer's characters in between are not tested. The
    // first failing test gives the message.
    if (!kLetrasHidrometro.contains(f.numero.at(0)))
        f.recusa = MensagemPrimeiraLetraHidrometro();
    else if (!f.numero.at(1).isDigit() || !f.numero.at(2).isDigit())
        f.recusa = u("Ano de fabricação inválido...!");
    else if (!soDigitos(f.numero.mid(tamanho == 10 ? 4 : 5)))
        f.recusa = u("Número sequencial inválido...!");
    return f;
}

// Goes by the first letter alone, in either case. An empty number or a letter without an entry
// gives an empty text, meaning no proposal.
QString DiametroProposto(const QString &numero)
{
    if (numero.isEmpty())
        return {};
    switch (numero.at(0).toUpper().unicode()) {
    case 'Y': case 'A': case 'B': return "3/4";
    case 'C': case 'D': return "1";
    case 'E': return "1 1/2";
    case 'F': case 'G': return "2";
    case 'J': return "3";
    case 'K': return "4";
    case 'L': return "6";
    case 'M': return "8";
    default: return {};
    }
}

QString LigacaoComHidrometro(db::Connection &c, const QString &numero, qint64 excluir)
{
    const QString n = numero.trimmed();
    // A number ending in six zeros is not looked up, so it may be on several connections without
    // being reported.
    if (n.right(6) == "000000")
        return {};
    QString sql = "SELECT cod_ligacao, dv_ligacao FROM " + tabContas(c, "usuario") + " WHERE " + hdIgual(c, "hidrometro");
    db::Binds b{n};
    // Leaves out the connection being worked on, which would otherwise be found as the owner of
    // its own meter. Zero or less excludes nothing.
    if (excluir > 0) {
        sql += " AND cod_ligacao <> ?";
        b << excluir;
    }
    const db::Rows r = c.query(sql + " LIMIT 1", b);
    if (r.isEmpty())
        return {};
    // Connection 123 with check digit 4 comes out as "00123-4".
    return zeros(r.front().integer("cod_ligacao"), 5) + "-" + r.front().text("dv_ligacao").trimmed();
}

// Selects a constant, so a valid result means that a row was found; the row's content does not
// matter.
bool HidrometroRegistrado(db::Connection &contas, const QString &numero)
{
    return contas.scalar("SELECT 1 FROM hidrometro WHERE " + hdIgual(contas, "hidrometro") + " LIMIT 1", {numero})
        .isValid();
}

// ---- the meter panel ----

PainelHidrometro CarregaPainelHidrometro(db::Connection &k, const QString &numero)
{
    PainelHidrometro p;
    // Each entry ties a list of the panel to its query and to the columns that give text and code.
    // The code column's name is also pasted into the ORDER BY, so these must stay fixed names and
    // not come from input.
    const struct {
        QVector<ItemLista> *lista;
        const char *sql, *texto, *codigo;
    } listas[] = {
        {&p.notas, "SELECT Numero, Cod_NotaFiscalHD FROM notafiscalHD", "Numero", "Cod_NotaFiscalHD"},
        {&p.modelos, "SELECT Descricao, Cod_ModeloHD FROM tbModeloHD", "Descricao", "Cod_ModeloHD"},
        {&p.instalacoes, "SELECT Descricao, Cod_TipoInstalacaoHD FROM tbTipoInstalacaoHD", "Descricao",
         "Cod_TipoInstalacaoHD"},
        {&p.situacoes, "SELECT Descricao, Cod_SituacaoHD FROM tbSituacaoHD", "Descricao", "Cod_SituacaoHD"},
    };
    for (const auto &l : listas)
        for (const db::Row &r : k.query(QString(l.sql) + " ORDER BY " + l.codigo))
            *l.lista << ItemLista{r.integer(l.codigo), r.text(l.texto)};
    const db::Rows h = k.query("SELECT * FROM hidrometro WHERE " + hdIgual(k, "hidrometro") + " LIMIT 1", {numero});
    p.registrado = !h.isEmpty();
    // The lists are already filled here, so a meter not yet registered can still be given its data
    // in the panel.
    if (!p.registrado)
        return p;
    const db::Row &r = h.front();
    p.notaFiscal = r.integer("cod_notafiscalHD");
    p.modelo = r.integer("Cod_ModeloHD");
    p.tipoInstalacao = r.integer("Cod_TipoInstalacaoHD");
    p.situacao = r.integer("Cod_SituacaoHD");
    p.vazao = r.text("Vazao");
    p.diametro = r.text("Diametro");
    // A NULL count leaves the field at its initial value; reading it as an integer would blur it
    // with a stored number.
    if (!r.value("QtdeDigitos").isNull())
        p.digitos = r.integer("QtdeDigitos");
    // The fourth character of the number is looked up as the manufacturer's sigla: "Y12A123456"
    // searches for "A". Without a match p.fabricante is left as it was.
    const db::Rows f = k.query(
        "SELECT cod_fabricanteHD, Descricao FROM FabricanteHD WHERE " + k.dialect().ciEquals("sigla", "?") + " LIMIT 1",
        {numero.mid(3, 1)});
    if (!f.isEmpty())
        p.fabricante = ItemLista{f.front().integer("cod_fabricanteHD"), f.front().text("Descricao")};
    return p;
}

// ---- the meter register ----

HidrometroGravado GravaDadosHidrometro(db::Connection &c, qint64 tipoRequerimento, const DadosHidrometro &d,
                                       qint32 numReq, const QString &dataRef, qint64 codLigacao,
                                       const std::optional<QString> &trataHD)
{
    // A caller that already has the type's setting passes it and saves this read. Anything but
    // "S", or a blank meter number, ends with Nada and no write.
    const QString trata =
        trataHD ? *trataHD
                : c.scalar("SELECT TrataHD_Dif FROM " + tabReq(c, "tipo_requerimento") + " WHERE cod_requerimento = ?",
                           {tipoRequerimento})
                      .toString();
    if (trata.trimmed() != "S" || d.numero.trimmed().isEmpty())
        return HidrometroGravado::Nada;
    const QString tabela = tabContas(c, "HIDROMETRO");
    // Reads with the dialect's locking clause, because the values compared below decide what is
    // then written to the same row.
    const db::Rows r = c.query("SELECT Hidrometro, Cod_ModeloHD, Cod_TipoInstalacaoHD, Cod_SituacaoHD FROM " + tabela +
                                   " WHERE " + hdIgual(c, "Hidrometro") + c.dialect().forUpdate(),
                               {d.numero});
    if (r.isEmpty()) {
        // A blank box is an empty text: the register takes no NULL.
        const auto texto = [](const QString &s) { return s.trimmed().isNull() ? QStringLiteral("") : s.trimmed(); };
        c.exec("INSERT INTO " + tabela +
                   " (Hidrometro, Cod_FabricanteHD, Cod_NotaFiscalHD, Vazao, Diametro, QtdeDigitos, Cod_ModeloHD, "
                   "Cod_TipoInstalacaoHD, Cod_SituacaoHD) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {d.numero, d.fabricante, d.notaFiscal, texto(d.vazao), texto(d.diametro), d.digitos, d.modelo,
                d.tipoInstalacao, d.situacao});
        return HidrometroGravado::Inserido;
    }
    const db::Row &h = r.front();
    // For a registered meter only model, installation type and situation count. A different flow,
    // diameter, manufacturer or invoice gives SemMudanca by itself, and the update below does not
    // write those either.
    if (h.integer("Cod_ModeloHD") == d.modelo && h.integer("Cod_TipoInstalacaoHD") == d.tipoInstalacao &&
        h.integer("Cod_SituacaoHD") == d.situacao)
        return HidrometroGravado::SemMudanca;
    Grava_HistoricoHidrometro(d.numero, dataRef, QString::number(numReq), QString::number(codLigacao),
                              u("ALTERAÇÃO DE DADOS DO HIDRÔMETRO"));
    // Filters by the number as stored, not as typed. The search ignored case and blanks but this
    // WHERE is a plain comparison, so a typed "y12a123456" could miss a stored "Y12A123456".
    c.exec("UPDATE " + tabela + " SET Cod_ModeloHD = ?, Cod_TipoInstalacaoHD = ?, Cod_SituacaoHD = ? WHERE Hidrometro = ?",
           {d.modelo, d.tipoInstalacao, d.situacao, h.value("Hidrometro")});
    return HidrometroGravado::Alterado;
}

// Takes the request's identity and the type's setting from the loaded state, so the setting is not
// read from the database again.
HidrometroGravado GravaDadosHidrometro(db::Connection &c, const EstadoBaixa &e, const DadosHidrometro &d)
{
    const db::Row &r = e.rsRequerimento;
    return GravaDadosHidrometro(c, r.integer("Tipo_requerimento"), d, qint32(r.integer("Num_requerimento")),
                                r.text("Data_ref_requerimento"), r.integer("Cod_ligacao"),
                                e.vAjustesTipo.text("TrataHD_Dif"));
}

// ---- the exchanged meter ----

LeituraTroca LeTrocaHidrometro(db::Connection &c, const TrocaHidrometro &t)
{
    // The early returns hand back a result whose aplica was not set, which the two functions that
    // follow take as nothing to do. In the query below the binds must follow the order of the
    // placeholders, starting with the new meter's number inside hdIgual.
    LeituraTroca l;
    if (t.controle118.trimmed() != "S")
        return l;
    // One statement: the register, the exchange record and the month's
    // reading all hang on the request's connection. The register's
    // difference from the typed number comes as a column, so the request's
    // state can still decide whether it counts.
    const db::Rows lidos = c.query(
        "SELECT r.Cod_ligacao, r.Situacao, r.ArqGeradoContasConsumo, u.cod_ligacao AS us_ligacao, "
        "u.Hidrometro AS us_hidrometro, u.leitura14 AS us_leitura14, CASE WHEN NOT (" +
            hdIgual(c, "u.hidrometro") + ") THEN 1 ELSE 0 END AS us_difere, (SELECT d.LeituraAnt FROM " +
            tabContas(c, "DadosAdicionaisUsuario13") +
            " d WHERE d.Num_os = ? AND d.ano_os = ? AND d.Cod_Ligacao = r.Cod_ligacao AND d.situacao NOT IN ('F', "
            "'X', 'D') LIMIT 1) AS ant13, m.leitura AS mes_leitura, m.data_leitura AS mes_data FROM " +
            tabReq(c, "Requerimento") + " r LEFT JOIN " + tabContas(c, "usuario") +
            " u ON u.cod_ligacao = r.Cod_ligacao LEFT JOIN " + tabContas(c, "leitura_e_outros") +
            " m ON m.cod_ligacao = r.Cod_ligacao AND m.data_ref = ? AND m.cod_servico = 1 AND m.situacao <> '0' "
            "WHERE r.num_requerimento = ? AND r.data_ref_requerimento = ? LIMIT 1",
        // Bound, not pasted: any text passes the rule under the free setting.
        {t.novo, t.numOS, t.anoOS, t.dataRefProc, t.numReq, t.dataRef});
    if (lidos.isEmpty() || lidos.front().integer("Cod_ligacao") == 0)
        return l;
    const db::Row &x = lidos.front();
    l.codLigacao = x.integer("Cod_ligacao");
    const qint64 sit = x.integer("Situacao");
    const QString arq = x.text("ArqGeradoContasConsumo").trimmed();
    // In situations 6 and 7, and in 5 with the file flag "P" or "S", the exchange applies even if
    // the register already holds the new number. In other situations it applies only while the
    // register's number still differs. A connection absent from the register rules it out in both
    // cases.
    const bool quitado = sit == 7 || sit == 6 || (sit == 5 && (arq == "P" || arq == "S"));
    if (x.isNull("us_ligacao") || (!quitado && x.integer("us_difere") != 1))
        return l;
    l.aplica = true;
    l.hidrometroAnt = x.text("us_hidrometro");
    const db::Dinheiro doCadastro = db::Dinheiro::deTexto(x.text("us_leitura14").left(9));
    // Rounds to a whole reading by adding one half in ten-thousandths and dividing: 123.5 is
    // 1235000, plus 5000 gives 1240000, hence 124, while 123.4 gives 123.
    l.ultima = (doCadastro + db::Dinheiro::deDecimos4(5000)).decimos4() / 10000;
    // Narrower than quitado: situation 5 with flag "P" keeps the register's reading. The previous
    // reading comes from this order's exchange record, unless that record is in situation F, X or
    // D.
    if ((sit == 7 || sit == 6 || (sit == 5 && arq == "S")) && !x.isNull("ant13"))
        l.ultima = x.integer("ant13");
    // No reading of the month: no date either.
    const QDate lida = ParaDataHora(x.value("mes_data")).date();
    // Comes last because the month's reading overrides both sources above, provided it was taken
    // before the day of execution. One taken on that same day does not count.
    if (lida.isValid() && lida < t.execucao)
        l.ultima = x.integer("mes_leitura");
    return l;
}

// Asks only when the meter really changes and the final reading is below the last one. With a last
// reading of 500, a final 480 asks and a final 500 does not.
bool TrocaPedeConfirmacao(const TrocaHidrometro &t, const LeituraTroca &l)
{
    return l.aplica && l.hidrometroAnt.trimmed() != t.novo.trimmed() && t.leituraFinal < l.ultima;
}

// Returns true only when the exchange was written. A final reading equal to or below the last one
// writes neither record nor history, so with a last reading of 500 the first value recorded is
// 501.
bool GravaTrocaHidrometro(db::Connection &c, const TrocaHidrometro &t, const LeituraTroca &l)
{
    if (!l.aplica || t.leituraFinal <= l.ultima)
        return false;
    const QString tabela = tabContas(c, "DadosAdicionaisUsuario13");
    // An order number can be issued twice: the connection tells this order's row.
    const qint64 cod = l.codLigacao;
    const db::Rows r = c.query("SELECT Situacao FROM " + tabela +
                                   " WHERE Num_os = ? AND ano_os = ? AND Cod_Ligacao = ? LIMIT 1",
                               {t.numOS, t.anoOS, cod});
    if (r.isEmpty()) {
        c.exec("INSERT INTO " + tabela +
                   " (Cod_Ligacao, Num_OS, Ano_OS, HidrometroAnt, Data_Proc, Situacao, LeituraAnt, HidrometroTroca, "
                   "LeituraTroca) VALUES (?, ?, ?, ?, '', '0', ?, ?, ?)",
               {cod, t.numOS, t.anoOS, l.hidrometroAnt, l.ultima, t.novo, t.leituraFinal});
    } else {
        const QString sit = r.front().text("Situacao").trimmed();
        // An existing record may be rewritten only in situation "C" or "0"; in any other it is
        // left untouched and no history is added.
        if (sit != "C" && sit != "0")
            return false;
    }
    // Runs after the insert too, since the insert does not set Data_troca. An invalid execution
    // date is stored as the server's zero date.
    c.exec("UPDATE " + tabela +
               " SET LeituraAnt = ?, HidrometroTroca = ?, LeituraTroca = ?, Data_troca = ? WHERE Cod_Ligacao = ? AND "
               "Num_OS = ? AND Ano_OS = ?",
           {l.ultima, t.novo, t.leituraFinal,
            t.execucao.isValid() ? QVariant(t.execucao.startOfDay()) : QVariant(kDataZeroServidor), cod, t.numOS,
            t.anoOS});
    // The exchange leaves two history entries under the same request and connection, one for the
    // meter removed and one for the meter installed.
    const QString num = QString::number(t.numReq), lig = QString::number(l.codLigacao);
    Grava_HistoricoHidrometro(l.hidrometroAnt, t.dataRef, num, lig, u("HIDRÔMETRO RETIRADO"));
    Grava_HistoricoHidrometro(t.novo, t.dataRef, num, lig, u("HIDRÔMETRO INSTALADO"));
    return true;
}

// Returns false only when the clerk declined to go on. True means the closing may continue, not
// that an exchange was recorded, as the result of GravaTrocaHidrometro is not passed on.
bool GravaTrocaDaBaixa(db::Connection &c, const EstadoBaixa &e, const QDate &execucao, const QString &novo,
                       qint64 leituraFinal)
{
    const TrocaHidrometro t{e.vNumRequerimentoOS, e.vDataRefRequerimentoOS, e.numOS(), e.anoOS(), execucao, novo,
                            leituraFinal, e.vControle118, e.vData_RefProc};
    const LeituraTroca l = LeTrocaHidrometro(c, t);
    // The answer has three states: unset throws, so that the caller can ask and start again; false
    // stops here; true goes on to the write.
    if (TrocaPedeConfirmacao(t, l)) {
        // No box inside the closing's transaction: asked after its rollback.
        if (!e.vProssegueTrocaMenor)
            throw PerguntaTrocaMenor{};
        if (!*e.vProssegueTrocaMenor)
            return false;
    }
    GravaTrocaHidrometro(c, t, l);
    return true;
}

// ---- the accuracy tests ----

namespace {

// Passes on whether the text parsed; the callers replace the value with zero when it did not.
bool hdNumero(const QString &texto, db::Dinheiro &v)
{
    bool ok = false;
    v = LeNumeroBr(texto, &ok);
    return ok;
}

} // namespace

// A text that is not a number is formatted as zero instead of being refused, and the two
// formatters below do the same.
QString FormataLeituraAfericao(const QString &texto)
{
    db::Dinheiro v;
    if (!hdNumero(texto, v))
        v = {};
    return NumeroBr(v, 1, 7);
}

QString FormataPercentualAfericao(const QString &texto)
{
    db::Dinheiro v;
    if (!hdNumero(texto, v))
        v = {};
    return NumeroBr(v, 2);
}

QString FormataSegundosAfericao(const QString &texto)
{
    db::Dinheiro v;
    if (!hdNumero(texto, v))
        v = {};
    return NumeroBr(v, 0, 2);
}

// Judges the three test errors, in the order minimum, transition and nominal flow, and colours
// each box by itself. The verdict needs all three values; a colour needs only its own box filled.
VeredictoAfericao2 VeredictoAfericao2Calc(const QString &minimo, const QString &transicao, const QString &nominal)
{
    VeredictoAfericao2 r;
    const QString *textos[3] = {&minimo, &transicao, &nominal};
    const qint64 limites[3] = {10, 5, 5};
    db::Dinheiro v[3];
    bool dados[3], dentro[3];
    bool todos = true;
    for (int i = 0; i < 3; ++i) {
        dados[i] = !textos[i]->trimmed().isEmpty();
        if (!hdNumero(*textos[i], v[i]))
            v[i] = {};
        // Limits are scaled to ten-thousandths to match decimos4 and are inclusive on both sides:
        // for the limit 5, a value of 5 is 50000 and passes, while 5.01 is 50100 and fails.
        const qint64 lim = limites[i] * 10000;
        dentro[i] = v[i].decimos4() >= -lim && v[i].decimos4() <= lim;
        // Zero or below counts as not given.
        todos = todos && dados[i] && v[i].decimos4() > 0;
    }
    // The dash stays, with no colour set here, unless all three values are given and above zero.
    // With 8, 5 and 6 the result is "REPROVADO", because 6 exceeds the nominal limit of 5.
    r.texto = "-";
    if (todos) {
        const bool passa = dentro[0] && dentro[1] && dentro[2];
        r.texto = passa ? "NORMAL" : "REPROVADO";
        r.cor = passa ? CorAfericao::Normal : CorAfericao::Falha;
    }
    // Independent of the verdict: a minimum of -3 is within its limit and is coloured Normal,
    // although a negative value keeps the verdict at "-". Blank boxes are given no colour.
    for (int i = 0; i < 3; ++i)
        if (dados[i])
            r.caixas[i] = dentro[i] ? CorAfericao::Normal : CorAfericao::Falha;
    return r;
}

} // namespace rq::baixa
