/*
 * Serves the work-order windows: it looks up and words the texts printed on an order, draws order
 * numbers, checks and records meters, and validates map positions. Reads mostly go through the
 * Conexao connections and writes through the Escrita ones, and some functions take the caller's
 * connection so that they work inside its transaction. Table names are qualified where a statement
 * on one connection needs another database's table. The map checks come in two layers: the Recusa
 * functions return a refusal text, and their bool counterparts show it to the operator.
 */
#include "common/consultas_os.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/regras.h"
#include "common/estado/estado.h"

#include <QDateTime>

namespace rq {

namespace {

// A table of the request database named on the accounts connection.
QString tabelaRequerim(db::Connection &contas, const QString &tabela)
{
    // The connection's own name for the other database wins; the configured name is used only when
    // it has none.
    const QString req = contas.otherDb().isEmpty() ? estado().NomeBancodeDados_Requerimento : contas.otherDb();
    return contas.tableName(req, tabela);
}

// Codes typed by a clerk compare without case, accents or trailing blanks.
QString igual(const db::Connection &c, const QString &coluna)
{
    // The returned condition holds one "?", so each use needs its value at the matching place in
    // the bind list.
    return c.dialect().ciEquals("RTRIM(" + coluna + ")", "RTRIM(?)");
}

// a / b in ten-thousandths, rounded half away from zero.
qint64 divide4(__int128 numerador, qint64 denominador)
{
    // The sign is set aside so that halves round away from zero on both sides: 7 / 2 gives (14 +
    // 2) / 4 = 4, and -7 / 2 gives -4. The denominator must not be zero; the callers here test it
    // first. The numerator arrives already scaled, as a 128-bit value, because the products would
    // outgrow 64 bits.
    const bool neg = (numerador < 0) != (denominador < 0);
    __int128 n = numerador < 0 ? -numerador : numerador;
    const __int128 d = denominador < 0 ? -denominador : denominador;
    const __int128 q = (2 * n + d) / (2 * d);
    return qint64(neg ? -q : q);
}

} // namespace

// Only finished orders (situacao '4') whose natureza starts with VISTORIA are read. A failed query
// returns the printed text unchanged, whereas a query without rows returns an empty text.
QString Busca_UltimaVistoria(qint32 numOS, qint16 anoOS, qint32 numRequerimento, const QString &dataRef,
                             const QString &textoImpresso)
{
    Protecao p;
    db::Rows r;
    if (!p([&] {
            db::Connection &c = ConexaoRequerimento();
            r = c.query("SELECT natureza, data_os_termino, observacao FROM Os WHERE num_requerimento = ? "
                        "AND data_ref_requerimento = ? AND situacao = '4' AND " +
                            c.dialect().ciEquals("SUBSTR(natureza, 1, 8)", "'VISTORIA'") +
                            " AND num_os < ? AND ano_os <= ? ORDER BY data_os_termino DESC NULLS LAST",
                        {numRequerimento, dataRef, numOS, anoOS});
        }))
        return textoImpresso;
    return TextoUltimaVistoria(r, textoImpresso);
}

// Needs no database, so rows read in advance give the same wording. The rows are printed in the
// order received; sorting is the query's job.
QString TextoUltimaVistoria(const db::Rows &r, const QString &textoImpresso)
{
    if (r.isEmpty())
        return {};
    QString texto;
    for (const db::Row &v : r) {
        if (!texto.trimmed().isEmpty())
            texto += " | ";
        // Only the first 14 characters of natureza are printed.
        texto += v.text("natureza").left(14) + " INDEFERIDA EM " + v.dateTime("data_os_termino").toString("dd/MM/yyyy") +
                 " (" + v.text("observacao") + ")";
    }
    return textoImpresso.trimmed().isEmpty() ? texto : textoImpresso + " | " + texto;
}

QString Busca_UltimoCorte(qint32 codLigacao)
{
    // Everything runs on the accounts connection, with OS named through tabelaRequerim, because
    // one statement has to combine the orders with usuario. The subquery on situacao 'D' yields
    // nothing for a connection in another state, so an old cut is not reported for it.
    db::Connection &c = ConexaoContas();
    const db::Rows os = c.query("SELECT tipo_corte FROM " + tabelaRequerim(c, "OS") +
                                    " WHERE situacao IN ('1', '3', '5') AND num_requerimento = 0 AND tipo_corte <> 0 "
                                    "AND Cod_Ligacao IN (SELECT cod_ligacao FROM usuario WHERE cod_ligacao = ? "
                                    "AND situacao = 'D') ORDER BY data_os_executado DESC NULLS LAST LIMIT 1",
                                {codLigacao});
    if (os.isEmpty())
        return {};
    const db::Rows t =
        c.query("SELECT descricao FROM tipo_corte WHERE cod_tipocorte = ? LIMIT 1", {os.front().integer("tipo_corte")});
    return t.isEmpty() ? QString() : "TIPO DE CORTE: " + t.front().text("descricao");
}

// Goes from the order to its schedule entry in state A or B, then to the team's name. A missing
// row at either step gives an empty text, without the "Equipe: " label.
QString Busca_EquipeOS(qint32 numOS, qint16 anoOS)
{
    db::Connection &c = ConexaoRequerimento();
    const db::Rows ag = c.query("SELECT cod_equipe FROM OS_AGENDAMENTO WHERE situacao IN ('A', 'B') AND num_os = ? "
                                "AND ano_os = ? LIMIT 1",
                                {numOS, anoOS});
    if (ag.isEmpty())
        return {};
    const db::Rows eq = c.query("SELECT DISTINCT descricao AS equipe FROM equipe WHERE cod_equipe = ?",
                                {ag.front().integer("cod_equipe")});
    return eq.isEmpty() ? QString() : "Equipe: " + eq.front().text("equipe");
}

QString OrdemUltimaOS(const QString &tabela)
{
    // The year must come first because the numbers are drawn per year: order 2 of 2024 sorts ahead
    // of order 900 of 2023. Alias "o" gives "o.ano_os DESC, o.num_os DESC".
    const QString p = tabela.isEmpty() ? QString() : tabela + ".";
    return p + "ano_os DESC, " + p + "num_os DESC";
}

// Returns SQL fragments, not data. The caller puts juncoes after its request table, whose alias
// must be r, and selects rua and bairro. The alias "ea" is fixed, so the query must not use it for
// anything else.
EnderecoServicoSQL EnderecoServico(db::Connection &c, const QString &r, const QString &l, const QString &ba)
{
    EnderecoServicoSQL e;
    // The street is joined before the district because the district is found through the street's
    // cod_bairro. The tipo_reg test belongs in the ON clause: in a WHERE it would drop requests
    // that have no free address.
    e.juncoes = " LEFT JOIN " + tabContas(c, "LOGRADOURO") + " " + l + " ON " + l + ".cod_logradouro = " + r +
                ".end_servico LEFT JOIN " + tabContas(c, "BAIRRO") + " " + ba + " ON " + ba +
                ".cod_bairro = " + l + ".cod_bairro LEFT JOIN " + tabContas(c, "dadosadicionaisusuario11") +
                " ea ON ea.num_requerimento = " + r + ".num_requerimento AND ea.data_ref_requerimento = " + r +
                ".data_ref_requerimento AND ea.tipo_reg = 1";
    // NULLIF turns a blank registered name into NULL, so the free address replaces blank names as
    // well as missing ones.
    e.rua = "COALESCE(NULLIF(TRIM(" + l + ".nome_logradouro), ''), ea.Logradouro)";
    e.bairro = "COALESCE(NULLIF(TRIM(" + ba + ".nome_bairro), ''), ea.Bairro)";
    return e;
}

qint32 Busca_UltimoNumOS(qint32 proposto, qint16 anoOS, db::Connection *conexao)
{
    // Kept outside the try so that the handler can tell whether a connection was obtained and
    // whether it is in a transaction.
    db::Connection *aberta = nullptr;
    try {
        db::Connection &c = conexao ? *conexao : EscritaRequerimento();
        aberta = &c;
        // Holding the counter row makes a second drawer wait until this
        // transaction ends, and then read a highest number that includes
        // the orders written here; so the highest is read under the hold.
        if (c.transactionDepth() > 0) {
            const QString ultNum = TabelaRequerimento(c, "UltNum_OrdemServico");
            // Setting num_os to itself changes no value; the update serves only to hold the row.
            const QString segura = "UPDATE " + ultNum + " SET num_os = num_os WHERE indice = 1";
            // No row updated means the counter row does not exist yet. The insert tolerates
            // another workstation creating it at the same moment, and the second update then takes
            // the hold on whichever row is there.
            if (c.exec(segura) == 0) {
                c.exec("INSERT INTO " + ultNum + " (indice, Num_os) VALUES (1, 0) ON CONFLICT DO NOTHING");
                c.exec(segura);
            }
        }
        const QVariant maior =
            c.scalar("SELECT MAX(Num_os) FROM " + TabelaRequerimento(c, "OS") + " WHERE Ano_os = ?", {anoOS});
        // With a highest number of 125, a proposal of 120 becomes 126, while 125 or 130 is
        // returned as it is.
        if (maior.isValid() && proposto < maior.toLongLong())
            return qint32(maior.toLongLong() + 1);
    } catch (const std::exception &) {
        // Inside a transaction the failure has undone it: the caller's
        // guard rolls it back and its Retry draws again.
        if (aberta && aberta->transactionDepth() > 0)
            throw;
    }
    return proposto;
}

QString Busca_HidrometroPedido(qint32 numRequerimento, const QString &dataRef)
{
    const db::Rows r = ConexaoRequerimento().query(
        "SELECT hidrometro FROM PEDIDO_LIGACAO WHERE num_requerimento = ? AND data_ref_requerimento = ?",
        {numRequerimento, dataRef});
    return r.isEmpty() ? QString() : r.front().text("hidrometro");
}

// Reads the meter first and inserts it in a second guarded step. The function returns nothing, so
// a failure in either step shows here only as a missing row in the work table.
void Busca_DadosHidrometro(qint32 codLigacao, const QString &tabela)
{
    Protecao p;
    db::Rows r;
    QString tab;
    if (!p([&] {
            db::Connection &c = EscritaContas();
            tab = TabelaContas(c, tabela);
            // The inner join on the meter number drops connections without a registered meter, and
            // the NOT EXISTS drops those already in the work table. indice is text, hence the cast
            // here and the QString::number in the insert; the two forms must stay equal or
            // duplicates would get through.
            r = c.query("SELECT USUARIO.cod_ligacao, HIDROMETRO.Hidrometro, "
                        "COALESCE(tbModeloHD.descricao, 'SEM MODELO DEFINIDO') AS modelo, "
                        "COALESCE(tbTipoInstalacaoHD.descricao, " +
                            QString::fromUtf8("'SEM TP. INSTALAÇÃO DEFINIDO'") +
                            ") AS tpInstal, "
                            "COALESCE(tbSituacaoHD.descricao, " +
                            QString::fromUtf8("'SEM SITUAÇÃO DEFINIDA'") +
                            ") AS situacao "
                            "FROM " + TabelaContas(c, "USUARIO") + " USUARIO INNER JOIN " + TabelaContas(c, "HIDROMETRO") + " HIDROMETRO ON " +
                            c.dialect().ciEquals("RTRIM(USUARIO.hidrometro)", "RTRIM(HIDROMETRO.Hidrometro)") +
                            " LEFT OUTER JOIN " + TabelaContas(c, "tbModeloHD") + " tbModeloHD ON HIDROMETRO.Cod_ModeloHD = tbModeloHD.Cod_ModeloHD "
                            "LEFT OUTER JOIN " + TabelaContas(c, "tbTipoInstalacaoHD") + " tbTipoInstalacaoHD ON HIDROMETRO.Cod_TipoInstalacaoHD = "
                            "tbTipoInstalacaoHD.Cod_TipoInstalacaoHD "
                            "LEFT OUTER JOIN " + TabelaContas(c, "tbSituacaoHD") + " tbSituacaoHD ON HIDROMETRO.Cod_SituacaoHD = tbSituacaoHD.Cod_SituacaoHD "
                            "WHERE USUARIO.cod_ligacao = ? AND NOT EXISTS (SELECT 1 FROM " +
                            tab + " t WHERE t.indice = " + c.dialect().castText("USUARIO.cod_ligacao") + ") LIMIT 1",
                        {codLigacao});
        }))
        return;
    if (r.isEmpty())
        return;
    const db::Row &h = r.front();
    p([&] {
        EscritaContas().exec("INSERT INTO " + tab +
                                 " (indice, campo01, campo02, campo03, campo04, valor06) VALUES (?, ?, ?, ?, ?, ?)",
                             {QString::number(h.integer("cod_ligacao")), h.text("modelo"), h.text("situacao"),
                              h.text("tpInstal"), h.text("Hidrometro"), h.integer("cod_ligacao")});
    });
}

// The tests run from the cheapest answer to the operator's question. When the meter is the
// connection's own, diametro is left untouched, so the caller must not expect a value there. Code
// 0 skips that first test.
bool Verifica_Hidrometro(const QString &hidrometro, QString &diametro, qint32 codLigacao)
{
    db::Connection &c = ConexaoContas();
    if (codLigacao != 0 &&
        c.scalar("SELECT 1 FROM usuario WHERE cod_ligacao = ? AND " + igual(c, "hidrometro") + " LIMIT 1",
                 {codLigacao, hidrometro})
            .isValid())
        return true;
    const db::Rows r = c.query("SELECT Diametro FROM hidrometro WHERE " + igual(c, "hidrometro") + " LIMIT 1", {hidrometro});
    if (!r.isEmpty()) {
        diametro = r.front().text("Diametro");
        return true;
    }
    // Any answer other than No goes on.
    return caixa::MsgBox(QString::fromUtf8("Hidrômetro não cadastrado!\rDeseja prosseguir?"), caixa::SimNao,
                         "Controle de dados") != caixa::No;
}

bool Existe_Hidrometro()
{
    return ConexaoContas().scalar("SELECT 1 FROM hidrometro LIMIT 1").isValid();
}

void Grava_HistoricoHidrometro(const QString &hidrometro, const QString &dataRef, const QString &numRequerimento,
                               const QString &codLigacao, const QString &evento)
{
    // Blank text is stored as 0 and text that is not a whole number throws. The conversions run
    // while the bind list is being built, so a bad number stops the call before anything is
    // written.
    auto inteiro = [](const QString &t) -> QVariant {
        if (t.trimmed().isEmpty())
            return 0;
        bool ok = false;
        const qint64 v = t.trimmed().toLongLong(&ok);
        if (!ok)
            throw db::Error(db::ErrorKind::Other, "Type mismatch");
        return v;
    };
    // The clock is read once, so date and time cannot fall on different sides of midnight; the
    // time is then cut to whole seconds.
    const QDateTime agora = QDateTime::currentDateTime();
    db::Connection &c = EscritaContas();
    c.exec("INSERT INTO " + TabelaContas(c, "tbHistoricoHD") + " (Hidrometro, Data_ref_Requerimento, num_requerimento, cod_ligacao, "
                         "operador, dataOperacao, dsOperacao) VALUES (?, ?, ?, ?, ?, ?, ?)",
                         {hidrometro, dataRef, inteiro(numRequerimento), inteiro(codLigacao), operadorAuditoria(),
                          QDateTime(agora.date(), QTime(agora.time().hour(), agora.time().minute(), agora.time().second())),
                          evento});
}

// Computes the flow, picks the correction for its band, and applies it to the ratio of the two
// volumes. Both outputs are cleared first, so an early return leaves no value from a previous
// test.
bool Monta_TextoConsumo(db::Dinheiro campoInicial, db::Dinheiro campoFinal, db::Dinheiro referenciaInicial,
                        db::Dinheiro referenciaFinal, db::Dinheiro segundos, db::Dinheiro &vazao, QString &resultado)
{
    resultado.clear();
    vazao = {};
    if (segundos.decimos4() <= 0) {
        resultado = QString::fromUtf8("TEMPO DO ENSAIO NÃO INFORMADO");
        return false;
    }
    // Litres per hour for ten litres: 60 x (600 / seconds), the quotient in four decimals.
    const qint64 quociente = divide4(__int128(600) * 10000 * 10000, segundos.decimos4());
    // At 40 seconds the quotient is 15.0000 and the flow 900 L/h. The quotient is rounded before
    // the multiplication: 36 seconds give 16.6667 x 60 = 1000.0020.
    vazao = db::Dinheiro::deDecimos4(quociente * 60);

    struct Faixa { qint64 de, ate; qint64 tolerancia; }; // in ten-thousandths
    static const qint64 U = 10000;
    // The values are percentage points added to the reading, not limits: 13000 is +1.3 and -6000
    // is -0.6. Both ends of a band are included and the bands do not overlap.
    static const Faixa faixas[] = {
        {INT64_MIN, 34 * U, 13000},   {35 * U, 49 * U, 15000},     {50 * U, 89 * U, 26000},
        {90 * U, 134 * U, 15000},     {135 * U, 199 * U, 15000},   {200 * U, 374 * U, 7000},
        {375 * U, 749 * U, -2000},    {750 * U, 1249 * U, -6000},  {1250 * U, 2249 * U, -12000},
        {2250 * U, INT64_MAX, -14000},
    };
    qint64 tolerancia = 0; // a flow between two bands gets none
    for (const Faixa &f : faixas)
        if (vazao.decimos4() >= f.de && vazao.decimos4() <= f.ate) {
            tolerancia = f.tolerancia;
            break;
        }

    const qint64 referencia = (referenciaFinal - referenciaInicial).decimos4();
    // This must precede the division below. The flow has already been set and stays valid for the
    // caller.
    if (referencia == 0) {
        resultado = QString::fromUtf8("VOLUME DO HIDRÔMETRO PADRÃO ZERADO");
        return false;
    }
    const __int128 campo = (campoFinal - campoInicial).decimos4();
    // The error is field x (100 + correction) / reference - 100. At 900 L/h, with 10 on both
    // meters, it is 10 x 99.4 / 10 - 100 = -0.6, hence "NORMAL (-0,60 %)".
    const qint64 erro = divide4(campo * (tolerancia + 100 * U), referencia) - 100 * U;
    // The limit is 5 % either way, inclusive, tested on four decimals although the text shows two.
    const bool normal = erro >= -5 * U && erro <= 5 * U;
    resultado = QString(normal ? "NORMAL (" : "ANORMAL (") + FormataNumero(db::Dinheiro::deDecimos4(erro), 2, false) + " %)";
    return normal;
}

// A blank codigo returns code 0 without touching the database, even when a description is given.
// Otherwise it searches, locks and searches again, and inserts only if the row is still missing.
MaterialRamal Busca_CodMaterialRamal(int tipo, const QString &descricao, const QString &codigo, db::Connection *conexao)
{
    MaterialRamal m;
    if (codigo.trimmed().isEmpty())
        return m;
    db::Connection &c = conexao ? *conexao : EscritaContas();
    const QString tabela = TabelaContas(c, "materialrederamal");
    const bool porDescricao = !descricao.isEmpty();
    QVariant chave = descricao;
    if (!porDescricao) {
        // Checked before the transaction opens, so a code that is not a number throws with nothing
        // begun.
        bool ok = false;
        chave = codigo.trimmed().toLongLong(&ok);
        if (!ok)
            throw db::Error(db::ErrorKind::Other, "Type mismatch");
    }
    const QString busca = "SELECT codigo, Descricao FROM " + tabela + " WHERE tipo = ? AND " +
                          (porDescricao ? igual(c, "descricao") : QString("codigo = ?")) + " LIMIT 1";
    db::Transaction t(c);
    db::Rows r = c.query(busca, {tipo, chave});
    if (r.isEmpty()) {
        // Two workstations adding the same material at once: the second
        // waits for the first, then finds its row instead of adding another.
        const QString trava = c.dialect().lockTable(tabela);
        // A dialect that gives no lock statement goes straight to the insert.
        if (!trava.isEmpty()) {
            c.exec(trava);
            r = c.query(busca, {tipo, chave});
        }
        if (r.isEmpty())
            r = c.query("INSERT INTO " + tabela + " (codigo, Tipo, Descricao) SELECT COALESCE(MAX(codigo), 0) + 1, ?, ? FROM " +
                            tabela + " RETURNING codigo, Descricao",
                        {tipo, porDescricao ? descricao.toUpper() : QString("")});
    }
    t.commit();
    // A row is certain here: it was either found or returned by the insert.
    m.codigo = qint32(r.front().integer("codigo"));
    m.descricao = r.front().text("Descricao");
    return m;
}

// All eight parts of the position must match. The text parts are compared through igual, and the
// bind list follows the order of the conditions. The code is padded to five digits, so connection
// 123 is shown as 00123.
QString RecusaLigacaoMapa(db::Connection &c, const QString &zona, int subRota, int setor, int quadra,
                          const QString &subQuadra, int lote, const QString &subLote, qint32 sequencia)
{
    const db::Rows r = c.query("SELECT Cod_ligacao FROM usuario WHERE " + igual(c, "Quadrante_zona") +
                                   " AND sub_quadrante_rota = ? AND setor = ? AND quadra = ? AND " + igual(c, "sub_quadra") +
                                   " AND lote = ? AND " + igual(c, "sub_lote") + " AND sequencia = ? LIMIT 1",
                               {zona.trimmed(), subRota, setor, quadra, subQuadra.trimmed(), lote, subLote.trimmed(), sequencia});
    if (r.isEmpty())
        return {};
    return QString::fromUtf8("Mapa Cadastral já utilizado na ligação ") +
           QString("%1").arg(r.front().integer("Cod_ligacao"), 5, 10, QChar('0')) + ". Processo interrompido...!";
}

QString RecusaRotaLeitura(db::Connection &c, const QString &zona, int subRota, int setor, int quadra)
{
    // The sense is the reverse of the position check: here a missing row causes the refusal. TRIM
    // removes blanks on both sides of the stored zone, as trimmed() does for the typed one.
    const bool existe =
        c.scalar("SELECT 1 FROM rota_leitura WHERE " + c.dialect().ciEquals("TRIM(quadrante_zona)", "?") +
                     " AND sub_quadrante_rota = ? AND setor = ? AND quadra = ? LIMIT 1",
                 {zona.trimmed(), subRota, setor, quadra})
            .isValid();
    return existe ? QString() : QStringLiteral("Mapa cadastral inexistente. Verifique...!");
}

namespace {

// Turns a refusal into the operator's message and a false. An empty text means no objection and
// shows nothing.
bool avisaMapa(const QString &recusa)
{
    if (recusa.isEmpty())
        return true;
    caixa::Beep();
    caixa::MsgBox(recusa, caixa::Critico, "Controle de Dados");
    return false;
}

} // namespace

// True means the position is free, despite the searching name. The query is not guarded, so a
// database error goes on to the caller and is not reported as a refusal.
bool Busca_LigacaoMapa(const QString &zona, int subRota, int setor, int quadra, const QString &subQuadra, int lote,
                       const QString &subLote, qint32 sequencia)
{
    return avisaMapa(RecusaLigacaoMapa(ConexaoContas(), zona, subRota, setor, quadra, subQuadra, lote, subLote, sequencia));
}

// Interactive form of RecusaRotaLeitura; code that must not open a message box should call that
// one with its own connection.
bool Existe_RotaLeitura(const QString &zona, int subRota, int setor, int quadra)
{
    return avisaMapa(RecusaRotaLeitura(ConexaoContas(), zona, subRota, setor, quadra));
}

} // namespace rq
