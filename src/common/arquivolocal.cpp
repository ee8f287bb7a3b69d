/*
 * Creates, opens and reads the workstation's SQLite settings file, then turns its server settings
 * into the parameters for the suite databases. Creating and opening build the path from the same
 * two helpers, which read folder and base name from the shared estado(), so those fields must be
 * set first. The usual path is AbreArquivoLocal, then LeOrgao on that connection, then
 * ParametrosDoOrgao on the result; the operator lookups use the same open connection.
 */
#include "common/arquivolocal.h"
#include "schema/esquema.h"
#include "common/estado/estado.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace rq {

namespace {

// Built afresh on each call, so a later change of the folder or machine name in estado() takes
// effect at the next use.
db::Params parametrosLocal()
{
    db::Params p;
    p.backend = db::Backend::SQLite;
    p.sqliteDir = estado().DirExe_Vandrel;
    p.applicationTag = estado().NomeMaquina;
    return p;
}

QString nomeLocal() { return estado().BaseArquivoLocal.isEmpty() ? QString("VANDREL") : estado().BaseArquivoLocal; }

} // namespace

QString CaminhoArquivoLocal()
{
    return parametrosLocal().sqliteFile(nomeLocal());
}

bool CriaArquivoLocal()
{
    const QString caminho = CaminhoArquivoLocal();
    // Owner-only from the start: it holds the server password.
    if (!db::createPrivateFile(caminho))
        return false;
    // The file already exists at this point, so any failure must delete it; otherwise the next
    // attempt would take the half-made file for a finished one and return false.
    try {
        db::Connection c(parametrosLocal(), nomeLocal(), {});
        c.open();
        db::Transaction t(c);
        schema::criaTabelas(c, schema::Banco::Local);
        c.exec("INSERT INTO orgao (BDutilizado, NomeServidor, CommandTimeout, UID_conn, PWD_Conn, Trusted_conn, UID_rpt, PWD_rpt) "
               "VALUES ('0', '', 300, '', '', 'Yes', '', '')");
        c.exec("INSERT INTO cargo (codcargo, nomecargo) VALUES (1, 'ADMINISTRADOR')");
        c.exec("INSERT INTO Operador (codoperador, nomeoperador, identificador, administrador, Senha, datacadastral) "
               "VALUES (1, 'Administrador do Sistema', 'ADMIN', 'S', '', ?)",
               {QDate::currentDate()});
        // ADMIN gets the cargo ADMINISTRADOR only, so OperadorTemCargoCAB is false for it in a new
        // file.
        c.exec("INSERT INTO operadorcargo (codoperador, codcargo) VALUES (1, 1)");
        t.commit();
    } catch (...) {
        // The transaction and the connection ended with the try block, so the file is closed by
        // the time it is removed. SQLite may leave its journal beside it.
        QFile::remove(caminho);
        QFile::remove(caminho + "-journal");
        throw;
    }
    return true;
}

std::unique_ptr<db::Connection> AbreArquivoLocal()
{
    // Opening a missing file would leave an empty one behind that every later start trips on.
    const QString caminho = CaminhoArquivoLocal();
    if (!QFileInfo(caminho).isFile())
        throw db::Error(db::ErrorKind::Connection,
                        QString::fromUtf8("O arquivo de configuração ") + caminho + QString::fromUtf8(" não foi encontrado."));
    auto c = std::make_unique<db::Connection>(parametrosLocal(), nomeLocal(), QString());
    c->open();
    return c;
}

DadosOrgao LeOrgao(db::Connection &local)
{
    DadosOrgao o;
    const db::Rows r = local.query("SELECT * FROM orgao");
    if (r.isEmpty())
        return o;
    const db::Row &l = r.front();
    bool numero = false;
    // Numbers are normalised so that " 00 " becomes "0", the value ParametrosDoOrgao compares
    // with. Other text is kept trimmed and so selects PostgreSQL, as does an empty field.
    const int bd = l.text("BDutilizado").trimmed().toInt(&numero);
    o.BDUtilizado = numero ? QString::number(bd) : l.text("BDutilizado").trimmed();
    o.NomeServidor = l.text("NomeServidor").trimmed();
    o.TimeoutComando = int(l.integer("CommandTimeout"));
    o.UsuarioBD = l.text("UID_conn");
    o.SenhaBD = l.text("PWD_Conn");
    o.ConexaoConfiavel = l.text("Trusted_conn");
    o.UsuarioRelatorio = l.text("UID_rpt");
    o.SenhaRelatorio = l.text("PWD_rpt");
    return o;
}

bool ExisteOperador(db::Connection &local, const QString &identificador)
{
    // A blank identifier would otherwise match an operator whose own identifier is blank.
    if (identificador.trimmed().isEmpty())
        return false;
    return local.scalar("SELECT COUNT(*) FROM Operador WHERE UPPER(TRIM(identificador)) = ?",
                        {identificador.trimmed().toUpper()}, 0).toInt() > 0;
}

bool OperadorTemCargoCAB(db::Connection &local, const QString &identificador)
{
    return local.scalar("SELECT COUNT(*) FROM Operador WHERE UPPER(TRIM(identificador)) = ? AND codoperador IN "
                        "(SELECT codoperador FROM operadorcargo WHERE codcargo IN "
                        "(SELECT codcargo FROM cargo WHERE nomecargo = 'CAB'))",
                        {identificador.trimmed().toUpper()}, 0).toInt() > 0;
}

db::Params ParametrosDoOrgao(const DadosOrgao &o, const db::Params &modelo, const QString &pastaBD)
{
    // Starts from a copy of modelo, so whatever is not set below keeps the caller's value.
    db::Params p = modelo;
    if (o.BDUtilizado.trimmed() == "0") {
        p.backend = db::Backend::SQLite;
        p.sqliteDir = pastaBD;
        return p;
    }
    p.backend = db::Backend::PostgreSQL;
    // "host[:port][/database]"; a socket folder begins with "/".
    QString s = o.NomeServidor.trimmed();
    p.pgDatabase = "requerimento";
    p.pgPort = 5432;
    // Cuts at the last colon: "srv:5433/agua" gives host srv, port 5433 and database agua, while
    // "srv:5433" keeps the default database.
    const int doisPontos = s.lastIndexOf(':');
    if (doisPontos >= 0) {
        QString resto = s.mid(doisPontos + 1);
        s = s.left(doisPontos);
        const int barra = resto.indexOf('/');
        if (barra >= 0) {
            p.pgDatabase = resto.mid(barra + 1);
            resto = resto.left(barra);
        }
        p.pgPort = resto.toInt();
    } else if (!s.startsWith('/')) {
        // Without a port, "srv/agua" still names a database and the port stays 5432. A leading
        // slash never gets here, so a socket folder stays whole as the host.
        const int barra = s.indexOf('/');
        if (barra >= 0) {
            p.pgDatabase = s.mid(barra + 1);
            s = s.left(barra);
        }
    }
    p.pgHost = s;
    if (o.ConexaoConfiavel.trimmed().compare("Yes", Qt::CaseInsensitive) == 0) {
        // The workstation's own identity: user and password from the environment.
        p.pgUser.clear();
        p.pgPassword.clear();
    } else {
        p.pgUser = o.UsuarioBD;
        p.pgPassword = o.SenhaBD;
    }
    return p;
}

} // namespace rq
