#pragma once
// Fixture of the return dispatchers' tests: a batch of team 5 (number 12,
// month 202407) with its orders, the closing window's model with its
// critique table, return files written into a folder of their own, and the
// window's part of a run recorded.

#include "baixa_teste.h"
#include "linha_d10_teste.h"
#include "common/trabalho.h"
#include "orders/returns/importacao.h"
#include "harness/textos.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>

namespace rqtest {

// Another record of an order: type, key and the rest as given.
inline QString linhaRegistro(const QString &tipo, const QString &chave, const QString &resto)
{
    return tipo + chave.leftJustified(15, ' ') + resto;
}
// The key of order `num` of 2024 with the fixture's check digit 3.
inline QString chaveOS(int num) { return QString("%1").arg(num, 6, 10, QChar('0')) + "20243"; }

class ImportacaoTeste : public BaixaTeste {
public:
    static constexpr int kLote = 12;
    inline static const QString kMes = "202407";
    inline static const QString kNome = "24070012.SOS";

    void SetUp() override
    {
        BaixaTeste::SetUp();
        ASSERT_TRUE(pasta.isValid());
        rq::estado().DirExe_Contas = QDir(pasta.path()).filePath("contas");
        e.vData_RefProc = "202408";
        e.vOSDivideNatureza = "N";
        e.vTabelaTemporaria = rq::Trata_TabelaTemp(false, true, {});
        tipo(1, {{"cod_supervisor_os", 7}, {"Descricao", "LIGACAO DE AGUA"}});
        janela.mostraOS = [this](const QString &k) { chaves << k; };
        janela.progresso = [this](int v, int m) { progresso << QString("%1/%2").arg(v).arg(m); };
        janela.AtualizaContaseConsumo = [this](qint32 num, const QString &ref) {
            transferidos << QString("%1/%2/%3/%4")
                                .arg(num)
                                .arg(ref)
                                .arg(req().transactionDepth() > 0 ? "T" : "-")
                                .arg(e.vEmTransacao ? "E" : "-");
        };
    }
    void TearDown() override
    {
        if (!e.vTabelaTemporaria.isEmpty())
            rq::Trata_TabelaTemp(false, false, e.vTabelaTemporaria);
        BaixaTeste::TearDown();
    }
    // The batch row and, for each order, its request (100 + n), its order
    // and its row in the batch.
    void lote(const QList<int> &ordens, int situacao = 0)
    {
        insere(req(), "OS_COLETOR", {{"numarq", kLote}, {"dataprocarq", kMes}, {"os_exec", 0}, {"os_nexec", 0},
                                     {"os_indeferida", 0}, {"situacao", situacao}, {"os_qtde", ordens.size()},
                                     {"num_coletor", 5}, {"os_emexec", 1}});
        for (int n : ordens)
            ordem(n);
    }
    void ordem(int n, const Campos &maisReq = {}, const Campos &maisOS = {})
    {
        requerimento(100 + n, 1, maisReq);
        Campos os_{{"numarq", kLote}, {"dataprocarq", kMes}};
        os_.insert(os_.end(), maisOS.begin(), maisOS.end());
        os(n, 100 + n, os_);
        insere(req(), "OS_COLETOR_OS", {{"numarq", kLote}, {"dataprocarq", kMes}, {"num_os", n}, {"ano_os", kAno},
                                        {"situacao", 0}, {"baixada", 0}, {"tipo", 0}});
    }
    // The return file of the batch, CR LF, Windows-1252.
    QString arquivo(const QStringList &linhas, const QString &nome = kNome)
    {
        const QString caminho = QDir(pasta.path()).filePath(nome);
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write(QStringEncoder("windows-1252").encode(linhas.join("\r\n") + "\r\n"));
        return caminho;
    }
    bool importa(const QString &caminho) { return rq::retorno::Importadados(e, caminho, kMes, janela); }

    QStringList consulta(db::Connection &c, const QString &sql)
    {
        QStringList out;
        for (const db::Row &r : c.query(sql)) {
            QStringList campos;
            for (int i = 0; i < r.size(); ++i)
                campos << r.textAt(i);
            out << campos.join("|");
        }
        return out;
    }
    // Every row of the tables a return writes, to prove nothing changed.
    QStringList tudo()
    {
        QStringList out;
        for (const char *t : {"OS", "Requerimento", "OS_COLETOR", "OS_COLETOR_OS", "OS_COLETORBAIXA_PROBL",
                              "OS_SUPERVISAO", "OS_IMPEDIMENTO", "OS_TIPO_CORTE", "OS_AGENDAMENTO", "OS_EQUIPE"})
            out << QString(t) + ": " + consulta(req(), QString("SELECT * FROM ") + t).join(" ; ");
        out << "auditoria: " + consulta(contas(), "SELECT * FROM auditoria").join(" ; ");
        return out;
    }
    QStringList problemas()
    {
        return consulta(req(), "SELECT num_os, dataprocarq, obs, TipoCritica, TipoRequerimento FROM "
                               "OS_COLETORBAIXA_PROBL ORDER BY num_os, obs");
    }
    QStringList linhasCritica()
    {
        return consulta(req(), "SELECT campo01, campo02, campo03, campo10 FROM " + e.vTabelaTemporaria +
                                   " ORDER BY indice");
    }

    // Another workstation holding the batch's row (and writing to it) until
    // `solta` is called.
    class OutraEstacao {
    public:
        explicit OutraEstacao(const db::Params &base)
            : t_([this, base] {
                  db::Params p = base;
                  p.applicationTag = "ESTACAO2";
                  db::Connection c(p, "REQUERIM", "CONTAS");
                  c.open();
                  db::Transaction t(c);
                  c.query("SELECT situacao FROM OS_COLETOR WHERE numarq = 12" + c.dialect().forUpdate());
                  c.exec("UPDATE OS_COLETOR SET obs = 'ESTACAO2' WHERE numarq = 12");
                  segura_ = true;
                  while (!solta_)
                      QThread::msleep(10);
                  t.commit();
              })
        {
            while (!segura_)
                QThread::msleep(5);
        }
        ~OutraEstacao() { solta(); }
        void solta()
        {
            solta_ = true;
            if (t_.joinable())
                t_.join();
        }

    private:
        std::atomic<bool> segura_{false}, solta_{false};
        std::thread t_;
    };

    QTemporaryDir pasta;
    rq::EstadoBaixa e;
    rq::retorno::JanelaImportacao janela;
    QStringList chaves, progresso, transferidos;
};

} // namespace rqtest
