/*
 * Helpers here insert straight into the tables through two connections, req() for requests and
 * contas() for messages and customers, and read results back the same way. SetUp points the global
 * rq::estado() at a temporary folder and test settings, so it must run before code that reads that
 * state. A message takes two rows: its text in MENSAGEMCONTEUDO, then a MensagemLog row holding
 * that text's id. The id returned by mensagem is what situacao and problemas take. A script
 * written by programa logs its runs to chamadas.txt, which chamadas reads back.
 */
#pragma once
// Queue rows, requests, customers and a stand-in support program for the
// message queue tests.

#include "harness/fixture.h"
#include "harness/textos.h"

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/pix.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace rqtest {

struct MsgTeste {
    int tipo = 1;
    int situacao = 0;
    int num = 1;
    QString ref = "202402";
    QString cel = "";
    QString email = "";
    int tipoLig = 0;
    int tipoDest = 0;
    QString texto = "AVISO";
    QString assunto = "";
    int ligacao = 0;
};

class FilaTeste : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        rq::Estado &e = rq::estado();
        e.DirExe_Contas = pasta.path();
        e.NomeServidor = "servidor";
        e.UsuarioBD = "usuario";
        e.SenhaBD = "s3gredo-Fila";
        // QFile does not create missing folders, so programa could not write its script without
        // this.
        QDir().mkpath(pasta.filePath("ProgSuporteVandrel"));
    }
    void requerimento(int num, const QString &ref = "202402", const QString &nome = "  MARIA  ")
    {
        req().exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
                   "tipo_requerimento, nome_requerente) VALUES (?, ?, 1, 10, ?)",
                   {num, ref, nome});
    }
    // Many requests 1..n of 202402 at once.
    void requerimentos(int n)
    {
        // The series starts at 1 whatever the limit: n = 3 gives 1, 2 and 3, but n = 0 still
        // inserts one request.
        req().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
                   "tipo_requerimento, nome_requerente) SELECT i, '202402', 1, 10, 'NOME' FROM n",
                   {n});
    }
    // Queued SMS for requests 1..n, one shared text.
    void filaSMS(int n)
    {
        const qint64 texto = conteudo("AVISO", "");
        contas().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                      "INSERT INTO MensagemLog (Cod_ligacao, Data_proc, num_requerimento, Data_ref_requerimento, "
                      "DataHoraEnvio, Celular, Email, TipoMensagem, TipoLigacao, MensagemConteudoId, TipoDestinatario, "
                      "Situacao) SELECT 0, '', i, '202402', ?, '11999998888', '', 1, 0, ?, 0, 0 FROM n",
                      {n, QDateTime(QDate(2024, 2, 1), QTime(8, 0)), texto});
    }
    qint64 conteudo(const QString &texto, const QString &assunto)
    {
        // The binding order is the reverse of the parameters: subject first, then text.
        return contas()
            .scalar("INSERT INTO MENSAGEMCONTEUDO (Assunto, ConteudoMsg) VALUES (?, ?) RETURNING MensagemConteudoId",
                    {assunto, texto})
            .toLongLong();
    }
    qint64 mensagem(const MsgTeste &m)
    {
        // The text goes in first because the log row needs its id.
        const qint64 c = conteudo(m.texto, m.assunto);
        return contas()
            .scalar("INSERT INTO MensagemLog (Cod_ligacao, Data_proc, num_requerimento, Data_ref_requerimento, "
                    "DataHoraEnvio, Celular, Email, TipoMensagem, TipoLigacao, MensagemConteudoId, TipoDestinatario, "
                    "Situacao) VALUES (?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING ControleLogId",
                    {m.ligacao, m.num, m.ref, QDateTime(QDate(2024, 2, 1), QTime(8, 0)), m.cel, m.email, m.tipo,
                     m.tipoLig, c, m.tipoDest, m.situacao})
            .toLongLong();
    }
    int situacao(qint64 id)
    {
        return contas().scalar("SELECT Situacao FROM MensagemLog WHERE ControleLogId = ?", {id}).toInt();
    }
    QStringList problemas(qint64 id)
    {
        // A message without linked problems gives an empty list. The query has no ORDER BY, so
        // several problems come in no fixed order.
        QStringList l;
        for (const db::Row &r : contas().query("SELECT P.ProblemaTexto FROM MENSAGEMLOG_CTRL_PROBL C INNER JOIN "
                                               "MENSAGEMLOGPROBL P ON P.MensagemLogProblId = C.MensagemLogProblId "
                                               "WHERE C.ControleLogId = ?",
                                               {id}))
            l << r.text("ProblemaTexto");
        return l;
    }
    // The check digit is 3 for whatever ligacao is given, so a test that types the full code must
    // end it in 3.
    void usuario(int ligacao, const QString &nome, const QString &cel, const QString &email)
    {
        contas().exec("INSERT INTO Usuario (cod_ligacao, dv_ligacao, nome, telefone_celular, email) VALUES (?, 3, ?, ?, ?)",
                      {ligacao, nome, cel, email});
    }
    // A support program that appends its arguments and the password it
    // finds in its environment to chamadas.txt, and ends with `codigo`.
    void programa(int codigo)
    {
        const QString arq = pasta.filePath("ProgSuporteVandrel/progSuporteVandrel");
        QFile f(arq);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first arg call fills %1, in both places, and %2; the second fills %3. Called with a
        // and "b c", the script adds one line: [a][b c] env= and the variable's value.
        f.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> '%1'\n"
                        "echo \" env=$%2\" >> '%1'\nexit %3\n")
                    .arg(pasta.filePath("chamadas.txt"), rq::kVariavelSenhaSuporte)
                    .arg(codigo)
                    .toUtf8());
        // Closing flushes the script and ends the write access; Linux refuses to execute a file
        // still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList chamadas()
    {
        QFile f(pasta.filePath("chamadas.txt"));
        // The file is missing until the script first runs, so an empty list means no call was
        // made.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Removed with its contents when the fixture object dies; googletest builds one per test, so
    // no call log carries over.
    QTemporaryDir pasta;
};

} // namespace rqtest
