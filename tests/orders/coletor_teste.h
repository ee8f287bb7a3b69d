/*
 * Builds a disposable set of folders, settings and tables on top of RegrasTeste. SetUp creates the
 * folders, stores the fake manager's path and three folder paths as CONTROLE_OS settings 1 to 4,
 * and puts the name of a new work table in the global collector settings. The row writers insert
 * straight into the request database, and ordem also fills that work table, so they need SetUp to
 * have run. Tests and the fake manager meet in two text files beside it: respostas.txt is written
 * before the calls and chamadas.txt is read after them.
 */
#pragma once
// Fixture of the collector-send tests: the electronic work-order settings
// pointing at folders of the test, the fake service manager copied beside
// them, the panel's work table, and small writers for teams, request types
// and work orders.

#include "common/regras_test.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/trabalho.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace rqtest {

class ColetorTeste : public RegrasTeste {
public:
    static constexpr int kAno = 2024;
    inline static const QString kRef = "202403";

    void SetUp() override
    {
        RegrasTeste::SetUp();
        controle("202005", "202406"); // batches of month 202407
        QDir raiz(dir.path());
        for (const char *p : {"contas", "arquivos", "online", "imagens", "gerenciador"})
            raiz.mkpath(p);
        rq::Estado &e = rq::estado();
        e.DirExe_Contas = raiz.filePath("contas");
        gerenciador = raiz.filePath("gerenciador");
        const QString falso = QDir(gerenciador).filePath("nurvex.sh");
        // QFile::copy refuses to overwrite an existing file, so an earlier copy has to go first.
        QFile::remove(falso);
        ASSERT_TRUE(QFile::copy(arquivoDaFonte("tests/orders/gerenciador_coletor_falso.sh"), falso));
        // The script is started as a program, so the copy gets the owner's execute right
        // explicitly instead of depending on the source file's rights.
        QFile::setPermissions(falso, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString s = e.Sistema_Contas;
        rq::LeGrava_ControleTelas(true, s, "CONTROLE_OS", 1, falso);
        rq::LeGrava_ControleTelas(true, s, "CONTROLE_OS", 2, raiz.filePath("arquivos"));
        rq::LeGrava_ControleTelas(true, s, "CONTROLE_OS", 3, raiz.filePath("online"));
        rq::LeGrava_ControleTelas(true, s, "CONTROLE_OS", 4, raiz.filePath("imagens"));
        // The table name is kept in the fixture and in the settings: linhaTrabalho fills the table
        // by the first, and the code under test finds it by the second.
        tabela = rq::Trata_TabelaTemp(false, true, "");
        rq::EnvioColetor &c = e.Coletor;
        c.TabelaTrabalhoPainel = tabela;
        c.EquipeColetor = "5";
    }

    // Fresh databases and folders for the next case of a table.
    void recomeca()
    {
        TearDown();
        // With SQLite the database files are deleted between TearDown and SetUp, so the next case
        // does not meet the rows of the last one.
        if (!usaPostgres())
            for (const char *n : {"CONTAS", "REQUERIM"})
                QFile::remove(params.sqliteFile(n));
        for (const char *p : {"contas", "arquivos", "online", "imagens", "gerenciador"})
            QDir(pasta(p)).removeRecursively();
        // Numbering restarts with the new work table, whose first row is 0000000001 again.
        indice = 0;
        SetUp();
    }
    QString pasta(const QString &p) const { return QDir(dir.path()).filePath(p); }
    QString interface(bool online = false) const
    {
        return pasta("contas/Serquia/NurvexManager/Interface") + (online ? "/ONLINE" : "");
    }
    // The service manager's calls so far, one per line.
    QStringList chamadas() const
    {
        QFile f(QDir(gerenciador).filePath("chamadas.txt"));
        // No file means no call was made, so the result is an empty list and not a failure.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The end markers the next calls leave ("-": none).
    void respostas(const QStringList &fins)
    {
        QFile f(QDir(gerenciador).filePath("respostas.txt"));
        // Opening for writing truncates the file: each call replaces the answers that were left,
        // it does not add to them.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((fins.join('\n') + '\n').toUtf8());
    }
    static QByteArray bytes(const QString &arquivo)
    {
        QFile f(arquivo);
        // A file that is missing and one that is empty both give an empty array, so a test that
        // cares must check existence itself.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList linhas(const QString &arquivo)
    {
        QStringDecoder d("windows-1252");
        QString t = d.decode(bytes(arquivo));
        // Skipping empty parts drops the piece after the last line break, but an empty line inside
        // the file disappears as well.
        return t.split("\r\n", Qt::SkipEmptyParts);
    }

    void tipo(int cod, const QString &descricao, const QString &tipoOS = "", const QString &valida = "NNNNN",
              const QString &supervisiona = "N", const QString &triagem = "N", const QString &emite = "S",
              int tipoReq = 1)
    {
        insere(req(), "TIPO_REQUERIMENTO",
               {{"Cod_requerimento", cod}, {"Descricao", descricao}, {"emite_os", emite}, {"situacao", "A"},
                {"tipo", tipoReq}, {"Tipo_OS", tipoOS}, {"validacampos_coletor", valida},
                {"supervisionar", supervisiona}, {"Servico_Triagem", triagem}});
    }
    // A work order of a request of type `tipoReq`, and its row in the work table.
    void ordem(qint32 num, int dv = 3, int tipoReq = 10, bool naTabela = true)
    {
        insere(req(), "Requerimento",
               {{"Num_requerimento", num}, {"Data_ref_requerimento", kRef}, {"Tipo_requerimento", tipoReq},
                {"Situacao", 3}});
        insere(req(), "OS",
               {{"num_os", num}, {"ano_os", kAno}, {"dv_os", dv}, {"num_requerimento", num},
                {"data_ref_requerimento", kRef}, {"situacao", "0"}, {"observacao", "ANTES"}});
        if (naTabela)
            linhaTrabalho(num, dv);
    }
    void linhaTrabalho(qint32 num, int dv)
    {
        // The index is text, so it is padded with zeros to ten places to sort as a number:
        // 0000000010 comes after 0000000002, where plain "10" would come before "2".
        insere(req(), tabela,
               {{"indice", QString::number(++indice).rightJustified(10, '0')}, {"campo04", "ARQUIVO"},
                {"valor06", num}, {"valor11", QString::number(kAno)}, {"valor12", QString::number(dv)}});
    }
    // A row is one member of a team, so a team of three needs three calls with the same cod and
    // responsavel.
    void equipe(int cod, int membro, int responsavel, const QString &descricao = "EQUIPE")
    {
        insere(req(), "EQUIPE",
               {{"cod_equipe", cod}, {"cod_membro", membro}, {"cod_membro_exec", responsavel},
                {"descricao", descricao}, {"situacao", "A"}});
    }
    void membro(int cod, const QString &nome, const QString &supervisor = "N", const QString &situacao = "A")
    {
        insere(req(), "equipe_membro",
               {{"cod_membro", cod}, {"nome", nome}, {"situacao", situacao}, {"supervisor_os", supervisor}});
    }
    void impedimento(int cod, const QString &descricao, int tipo)
    {
        insere(req(), "IMPEDIMENTO", {{"CodImpedimento", cod}, {"Descricao", descricao}, {"Tipo", tipo}});
    }
    // A batch row as an earlier send left it.
    void lote(int numarq, const QString &mes, int equipe, int situacao, int qtde = 1)
    {
        insere(req(), "OS_COLETOR",
               {{"numarq", numarq}, {"dataprocarq", mes}, {"situacao", situacao}, {"num_coletor", equipe},
                {"os_qtde", qtde}, {"dataenvio", dia(1, 5, 2024)}});
    }
    // An empty result and a NULL both read as 0, so a zero does not prove that a row exists.
    int numero(const QString &sql, const db::Binds &b = {}) { return req().scalar(sql, b).toInt(); }

    QString tabela;
    QString gerenciador;
    int indice = 0;
};

} // namespace rqtest
