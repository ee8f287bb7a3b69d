// The readings table of 4.0.01 and its first filling: the fourteen slots of
// the customer rows, the monthly records of the open month and of the
// month-closing copies (the main database only), then the repairs.
//
// A copy is read through a connection of its own, on the copy alone (SQLite
// cannot attach a file inside the block's transaction); its rows go into a
// work table of this connection, and the same INSERT ... SELECT and UPDATE
// serve the open month and every copy.
#include "upgrade/etapas_contas_40_apoio.h"
#include "common/bancos_servidor.h"
#include "common/estado/estado.h"
#include "platform/db/lote.h"

#include <QDate>
#include <QLocale>

namespace upgrade {

QString nomeCopiaMes(const QString &anoMes)
{
    const QDate d = QDate::fromString(anoMes.trimmed() + "01", "yyyyMMdd");
    return d.isValid() ? "CC" + d.toString("MMyyyy") : QString();
}

namespace {

QString mesSomado(const QString &anoMes, int meses)
{
    const QDate d = QDate::fromString(anoMes.trimmed() + "01", "yyyyMMdd");
    if (!d.isValid())
        throw db::Error(db::ErrorKind::Other, QString::fromUtf8("Mês de referência inválido: '%1'.").arg(anoMes));
    return d.addMonths(meses).toString("yyyyMM");
}

} // namespace

QString mesAnterior(const QString &anoMes) { return mesSomado(anoMes, -1); }
QString mesSeguinte(const QString &anoMes) { return mesSomado(anoMes, 1); }

bool leCopiaMes(const db::Params &p, const QString &anoMes, const std::function<void(db::Connection &)> &le)
{
    const QString nome = nomeCopiaMes(anoMes);
    if (nome.isEmpty() || !rq::ExisteBancoServidor(p, nome))
        return false;
    db::Connection copia(p, nome, {});
    copia.open();
    le(copia);
    return true;
}

namespace contas40 {

using namespace schema;

namespace {

const QString kColunas = "Cod_ligacao, Data_Ref, Tipo, Data_Leitura, Leitura, Ocorrencia, Cod_leiturista, Leitura_orig, "
                         "Ocorrencia_orig, Hidrometro, Cons_medio";

Tabela leituras()
{
    return tabela("LEITURAS", {col("Cod_ligacao", Int(), true), col("Data_Ref", VarChar(6), true), col("Tipo", SmallInt(), true),
                               col("Data_Leitura", DateTime(), true), col("Leitura", Int(), true),
                               col("Ocorrencia", SmallInt(), true), col("Cod_leiturista", SmallInt(), true),
                               col("Leitura_orig", Int(), true), col("Ocorrencia_orig", SmallInt(), true),
                               col("Hidrometro", VarChar(15), true), col("Cons_medio", Int(), true)});
}

// Slot N: reading in characters 1-6, occurrence 7-8, day 9-10, month
// 11-12, year 13-16 (blanks trimmed); zeros in its last eight: none. Dates
// already read for the connection are passed over, so of two slots on one
// date the higher-numbered (sent first) stays.
QString insercaoSlot(db::Connection &c, int n)
{
    const QString s = QString("trim(u.leitura%1)").arg(n);
    const QString data = comoData(c, QString("substr(%1, 13, 4) || '-' || substr(%1, 11, 2) || '-' || substr(%1, 9, 2) || "
                                             "' 00:00:00'")
                                         .arg(s));
    const QString leitura = c.dialect().castInt(QString("substr(%1, 1, 6)").arg(s));
    const QString ocorrencia = c.dialect().castInt(QString("substr(%1, 7, 2)").arg(s));
    return QString("INSERT INTO LEITURAS (%1) SELECT u.cod_ligacao, '', 0, %2, %3, %4, 0, %3, %4, COALESCE(u.hidrometro, ''), "
                   "COALESCE(u.cons_medio, 0) FROM USUARIO u WHERE length(%5) >= 16 AND substr(%5, length(%5) - 7) <> "
                   "'00000000' AND NOT EXISTS (SELECT 1 FROM LEITURAS l WHERE l.Cod_ligacao = u.cod_ligacao AND "
                   "l.Data_Leitura = %2)")
        .arg(kColunas, data, leitura, ocorrencia, s);
}

// The month's reading records of one database, as the fill needs them.
const QString kLeituraMes =
    "SELECT us.cod_ligacao, lei.data_ref, lei.data_leitura, lei.leitura, lei.ocorrencia, COALESCE(rot.cod_leiturista, 0), "
    "COALESCE(us.hidrometro, ''), COALESCE(us.cons_medio, 0), CASE WHEN lei.data_leitura >= us.dt_ligacao_h THEN 0 ELSE 1 END "
    "FROM USUARIO us, leitura_e_outros lei, rota_leitura rot WHERE us.cod_ligacao = lei.cod_ligacao AND lei.cod_servico = 1 "
    "AND us.quadrante_zona = rot.quadrante_zona AND us.sub_quadrante_rota = rot.sub_quadrante_rota AND us.setor = rot.setor "
    "AND us.quadra = rot.quadra AND lei.data_ref = ? AND lei.situacao <> '0' AND lei.data_leitura IS NOT NULL "
    "AND us.dt_ligacao_h IS NOT NULL";

const QString kTrabalho = "tmp_leituras_mes";

// Readings of one month from `fonte` (the open database or a copy) into
// LEITURAS of `c`: those after the meter's installation with its number,
// those before without; then the month's data on rows already there.
void insereMes(db::Connection &c, db::Connection &fonte, const QString &mes)
{
    QVector<db::Binds> linhas;
    for (const db::Row &r : fonte.query(kLeituraMes, {mes})) {
        db::Binds b;
        for (int i = 0; i < r.size(); ++i)
            b << r.at(i);
        linhas << b;
    }
    c.exec("DELETE FROM " + kTrabalho);
    db::insertRows(c, kTrabalho, "cod_ligacao, data_ref, data_leitura, leitura, ocorrencia, cod_leiturista, hidrometro, "
                                 "cons_medio, antes",
                   {}, linhas);
    const QString existe = "NOT EXISTS (SELECT 1 FROM LEITURAS l WHERE l.Cod_ligacao = t.cod_ligacao AND "
                           "l.Data_Leitura = t.data_leitura)";
    c.exec("INSERT INTO LEITURAS (" + kColunas +
           ") SELECT t.cod_ligacao, t.data_ref, 0, t.data_leitura, t.leitura, t.ocorrencia, t.cod_leiturista, t.leitura, "
           "t.ocorrencia, t.hidrometro, t.cons_medio FROM " + kTrabalho + " t WHERE t.antes = 0 AND " + existe);
    c.exec("INSERT INTO LEITURAS (" + kColunas +
           ") SELECT t.cod_ligacao, t.data_ref, 0, t.data_leitura, t.leitura, t.ocorrencia, t.cod_leiturista, t.leitura, "
           "t.ocorrencia, '', t.cons_medio FROM " + kTrabalho + " t WHERE t.antes = 1 AND " + existe);
    c.exec("UPDATE LEITURAS SET Data_Ref = t.data_ref, Cod_leiturista = t.cod_leiturista, Hidrometro = t.hidrometro, "
           "Cons_medio = t.cons_medio FROM " + kTrabalho + " t WHERE t.antes = 0 AND t.cod_ligacao = LEITURAS.Cod_ligacao "
           "AND t.data_leitura = LEITURAS.Data_Leitura");
}

void mesesFechados(Contexto &x, const QString &prefixo)
{
    db::Connection &c = x.c;
    const db::Rows ctrl = c.query("SELECT data_ult_fech FROM Controle WHERE cod_controle = 1");
    // No month closed yet: the open month only (there is no month to step back from).
    const QString fechado = ctrl.isEmpty() ? QString() : ctrl[0].text("data_ult_fech").trimmed();
    QString mes = fechado.isEmpty() ? QString() : mesSeguinte(fechado);
    c.exec("DROP TABLE IF EXISTS " + kTrabalho);
    c.exec("CREATE TEMPORARY TABLE " + kTrabalho +
           " (cod_ligacao INTEGER, data_ref VARCHAR(6), data_leitura " + tipoSql(DateTime(), c.backend()) +
           ", leitura INTEGER, ocorrencia INTEGER, cod_leiturista INTEGER, hidrometro VARCHAR(15), cons_medio INTEGER, "
           "antes INTEGER)");
    for (int i = 1; i <= 40; ++i) {
        if (i == 1) {
            mostraStatus(prefixo + " - Atualizando leituras - BD " + rq::estado().NomeBancodeDados_Contas);
            insereMes(c, c, mes);
            if (mes.isEmpty())
                break;
            continue;
        }
        mes = mesAnterior(mes);
        const QString copia = nomeCopiaMes(mes);
        const bool lida = leCopiaMes(c.params(), mes, [&](db::Connection &fonte) {
            mostraStatus(prefixo + " - Atualizando leituras - BD " + copia);
            insereMes(c, fonte, mes);
        });
        if (!lida)
            break; // the first month without its copy ends the walk
    }
    c.exec("DROP TABLE " + kTrabalho);
}

// Readers the readings name that the register lacks.
void leituristas(Contexto &x)
{
    for (const db::Row &r : x.c.query("SELECT DISTINCT Cod_leiturista FROM LEITURAS WHERE Cod_leiturista NOT IN "
                                      "(SELECT cod_leiturista FROM leituristas) ORDER BY Cod_leiturista NULLS FIRST")) {
        const qint64 cod = r.integerAt(0);
        x.c.exec("INSERT INTO leituristas (cod_leiturista, nome) VALUES (?, ?)",
                 {cod, QString::fromUtf8("COD %1 NÃO ENCONTRADO").arg(cod)});
    }
}

QString percentual(qint64 k, qint64 total)
{
    return QLocale().toString(double(k) * 100.0 / double(total), 'f', 2) + "%";
}

// A reading without a meter number takes the one of the connection's
// newest earlier reading (which may have taken its own in this pass).
void hidrometros(Contexto &x, const QString &prefixo)
{
    db::Connection &c = x.c;
    const QString filtro = "FROM LEITURAS WHERE trim(Hidrometro) = '' AND EXISTS (SELECT 1 FROM USUARIO u WHERE "
                           "u.cod_ligacao = LEITURAS.Cod_ligacao AND trim(u.hidrometro) <> '')";
    const qint64 total = c.scalar("SELECT COUNT(*) " + filtro).toLongLong();
    if (total == 0)
        return;
    const db::Rows linhas = c.query("SELECT Cod_ligacao, Data_Ref, Tipo, Data_Leitura " + filtro +
                                    " ORDER BY Cod_ligacao, Data_Leitura");
    qint64 k = 0;
    for (const db::Row &r : linhas) {
        mostraStatus(prefixo + QString::fromUtf8(" - Atualizando leituras (informação da troca do hidrômetro) ") +
                     percentual(++k, total));
        const db::Rows antes = c.query("SELECT Hidrometro FROM LEITURAS WHERE Cod_ligacao = ? AND Data_Leitura < ? "
                                       "ORDER BY Data_Leitura DESC LIMIT 1",
                                       {r.at(0), r.at(3)});
        if (!antes.isEmpty())
            c.exec("UPDATE LEITURAS SET Hidrometro = ? WHERE Cod_ligacao = ? AND Data_Ref = ? AND Tipo = ? AND Data_Leitura = ?",
                   {antes[0].text("Hidrometro"), r.at(0), r.at(1), r.at(2), r.at(3)});
    }
}

// A reading without its reference month takes the date, reading and
// occurrence of a reading of the same month that has one.
void semReferencia(Contexto &x, const QString &prefixo)
{
    db::Connection &c = x.c;
    const qint64 total = c.scalar("SELECT COUNT(*) FROM LEITURAS WHERE Data_Ref = ''").toLongLong();
    if (total == 0)
        return;
    const QString mesDe = c.dialect().dateText("%1");
    const db::Rows linhas = c.query("SELECT Cod_ligacao, Tipo, Data_Leitura, substr(" + mesDe.arg("Data_Leitura") +
                                    ", 1, 7) FROM LEITURAS WHERE Data_Ref = '' ORDER BY Cod_ligacao, Data_Leitura");
    qint64 k = 0;
    for (const db::Row &r : linhas) {
        mostraStatus(prefixo + " - Atualizando leituras (inf. gerais) " + percentual(++k, total));
        const db::Rows mesmo = c.query("SELECT Data_Leitura, Leitura, Ocorrencia FROM LEITURAS WHERE Cod_ligacao = ? AND "
                                       "Data_Ref <> '' AND substr(" + mesDe.arg("Data_Leitura") +
                                           ", 1, 7) = ? ORDER BY Data_Ref, Data_Leitura LIMIT 1",
                                       {r.at(0), r.at(3)});
        if (mesmo.isEmpty())
            continue;
        // Its key takes the other row's date: a row of that date and key may be there already.
        c.exec("UPDATE LEITURAS SET Data_Leitura = ?, Leitura = ?, Ocorrencia = ? WHERE Cod_ligacao = ? AND Data_Ref = '' "
               "AND Tipo = ? AND Data_Leitura = ?",
               {mesmo[0].at(0), mesmo[0].at(1), mesmo[0].at(2), r.at(0), r.at(1), r.at(2)});
    }
}

} // namespace

QVector<Op> esquemaLeituras() { return opsCriaComChave(leituras(), {"Cod_ligacao", "Data_Ref", "Tipo", "Data_Leitura"}); }

Etapa etapaLeituras()
{
    const Passo p = passo("cc4001_CriaTabela_LEITURAS", "4.0.01 ", " - Criando tabela Leituras",
                          "Erro na criação da tabela Leituras (Versão 4.0.01). ");
    return etapa(p, [](Contexto &x) {
        QVector<Instrucao> out = ops(x, esquemaLeituras());
        for (int n = 14; n >= 1; --n)
            out << sql(x, insercaoSlot(x.c, n));
        const QString prefixo = "4.0.01 " + x.banco;
        // A database of another name (a copy upgraded on its own) ends here.
        if (x.banco.trimmed().toUpper() != "CONTAS")
            return out;
        out << obra([&x, prefixo] { mesesFechados(x, prefixo); });
        out << obra([&x, prefixo] {
            mostraStatus(prefixo + " - Atualizando leituras (ajustando leituristas)");
            leituristas(x);
        }) << obra([&x, prefixo] { hidrometros(x, prefixo); })
            << obra([&x, prefixo] { semReferencia(x, prefixo); });
        return out;
    });
}

} // namespace contas40

} // namespace upgrade
