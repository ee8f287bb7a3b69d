#pragma once
// The fake support program of the tests (tests/orders/suporte_falso.sh),
// for the web-API fetch of returned lines (operation "3").
//
//   SuporteFalso s;
//   s.instala(params);               // after the fixture's SetUp
//   s.busca({{12, "D100001232024..."}}); // the next call stores one fetch
//   ... the code under test runs the support program ...
//   s.chamadas();                    // "srv|1|usr||Yes|CONTAS|REQUERIM|1433|op|3|pkt|bd=sim|webapi=pw"
//
// A prepared fetch takes a new CodBusca (the highest so far + 1) when the
// program runs, so a fetch the test stores in between stays below it.
// Without a prepared fetch the program stores nothing. It needs
// DirExe_Contas set; on PostgreSQL it connects with the test server's
// password, which instala puts in SenhaBD so that it travels as the real
// program's does (environment, never the command line).

#include "common/estado/estado.h"
#include "platform/db/banco.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QVector>
#include <gtest/gtest.h>

namespace rqtest {

class SuporteFalso {
public:
    struct Linha {
        qint64 lote = 0;
        QString linha; // numOS (columns 4-9), anoOS (10-13) and D (2-3) are taken from it
    };

    void instala(const db::Params &p)
    {
        rq::Estado &e = rq::estado();
        pasta = QDir(e.DirExe_Contas).filePath("ProgSuporteVandrel");
        QDir().mkpath(pasta);
        const QString arq = QDir(pasta).filePath("progSuporteVandrel");
        QFile::remove(arq);
        ASSERT_TRUE(QFile::copy(arquivoDaFonte("tests/orders/suporte_falso.sh"), arq));
        QFile::setPermissions(arq, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QString cliente;
        if (p.backend == db::Backend::PostgreSQL) {
            e.SenhaBD = p.pgPassword;
            tabela = p.pgSchema("CONTAS") + ".GET_WEBAPI_SERQUIA";
            cliente = QString("psql -X -q -v ON_ERROR_STOP=1 'host=%1 port=%2 user=%3 dbname=%4'")
                          .arg(p.pgHost)
                          .arg(p.pgPort)
                          .arg(p.pgUser, p.pgDatabase);
        } else {
            tabela = "GET_WEBAPI_SERQUIA";
            cliente = "sqlite3 -bail '" + p.sqliteFile("CONTAS") + "'";
        }
        escreve("cliente.txt", cliente.toUtf8());
    }

    // The fetch the next call stores (an empty list: a fetch of no line,
    // that is nothing). `outra`: a further fetch after the one prepared,
    // as another workstation's landing while the program runs.
    void busca(const QVector<Linha> &linhas, bool outra = false)
    {
        QString sql;
        if (outra) {
            QFile f(QDir(pasta).filePath("busca.sql"));
            if (f.open(QIODevice::ReadOnly))
                sql = QString::fromUtf8(f.readAll());
        }
        bool primeira = true;
        for (const Linha &l : linhas) {
            const QString numero = primeira ? "COALESCE(MAX(CodBusca), 0) + 1" : "MAX(CodBusca)";
            sql += QString("INSERT INTO %1 (CodBusca, numOS, anoOS, D, linha, Lote, situacao) SELECT %2, '%3', '%4', %5, "
                           "'%6', %7, 0 FROM %1;\n")
                       .arg(tabela, numero, l.linha.mid(3, 6), l.linha.mid(9, 4))
                       .arg(l.linha.mid(1, 2).toInt())
                       .arg(QString(l.linha).replace('\'', "''"))
                       .arg(l.lote);
            primeira = false;
        }
        escreve("busca.sql", sql.toUtf8());
    }

    QStringList chamadas() const
    {
        QFile f(QDir(pasta).filePath("chamadas.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QString pasta;

private:
    void escreve(const QString &nome, const QByteArray &dados)
    {
        QFile f(QDir(pasta).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dados);
    }
    QString tabela;
};

} // namespace rqtest
