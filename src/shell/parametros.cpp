/*
 * Fills the shared Estado with the suite's names and with the settings taken from CONTROLE.
 * Carrega_Parametros prepares the open connections, reads the settings by number and, once the
 * edition is known, calls Define_NomesSistema, which copies one row of the edition table into the
 * state. Both write to the same estado(), so a malformed setting that throws halfway leaves the
 * fields assigned before it already changed.
 */
#include "shell/parametros.h"
#include "common/controletelas.h"
#include "common/gatilhos.h"
#include "common/integracao.h"
#include "platform/db/dinheiro.h"
#include "common/estado/estado.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace rq {

namespace {

// The rows of kEdicoes fill these fields by position, so a field moved here must move in both rows
// too.
struct Edicao {
    const char *captionRequerimento;
    const char *nomeContas, *nomeRequerimento;
    const char *sistemaContas, *sistemaRequerimento;
    const char *suporte, *chaveRegistro, *baseLocal;
};

const Edicao kEdicoes[2] = {
    {" Tirabol - versão ", "Sistema de Ruvado v Eroriza", "Tirabol", "SysKVTContas", "SysKVTRequerimento", "KVT",
     "KVT", "VANDREL"},
    {" Requerimentos - versão ", "Faturamento", "Requerimentos", "SysQVNFaturamento", "SysQVNRequerimento", "QVN",
     "QVN", "QVNLOCAL"},
};

QString programaAtual(const QString &programa)
{
    if (!programa.isEmpty())
        return programa;
    // Qt gives an empty path while no application object exists; the fixed name then stands in,
    // and it does not begin with "QVN".
    const QString f = QCoreApplication::applicationFilePath();
    return f.isEmpty() ? QString("requerimento") : QFileInfo(f).fileName();
}

// A number read from a setting; a non-numeric value fails the start as the
// original's conversion did.
int numero(const QString &v, int padrao = 0)
{
    // A blank setting is not a failure and gives the default, while " 12 " gives 12 and "12,5"
    // throws.
    if (v.trimmed().isEmpty())
        return padrao;
    bool ok = false;
    int n = v.trimmed().toInt(&ok);
    if (!ok)
        throw db::Error(db::ErrorKind::Other, "Type mismatch");
    return n;
}

} // namespace

void Define_NomesSistema(const QString &programa)
{
    Estado &e = estado();
    e.VersaoSistema = "6.0.31";
    e.BuildSistema = "2709";
    const QString prog = programaAtual(programa);
    // Development mode keeps the edition already in the state; otherwise the file name decides in
    // any case of letters, so "qvnconta.exe" gives 1.
    if (!e.ModoDesenvolvimento)
        e.vSis = prog.toUpper().startsWith("QVN") ? 1 : 0;
    e.NomeExecutavel = QFileInfo(prog).completeBaseName();
    // Only 1 picks the second row, so a vSis of 7 taken from a setting still stays inside the
    // table.
    const Edicao &d = kEdicoes[e.vSis == 1 ? 1 : 0];
    e.CaptionRequerimento = QString::fromUtf8(d.captionRequerimento) + e.VersaoSistema;
    e.NomeSistemaContas = QString::fromUtf8(d.nomeContas);
    e.NomeSistemaRequerimento = QString::fromUtf8(d.nomeRequerimento);
    e.Sistema_Contas = d.sistemaContas;
    e.Sistema_Requerimento = d.sistemaRequerimento;
    e.IdentificadorSuporte = d.suporte;
    e.ChaveRegistro = d.chaveRegistro;
    e.NomePadrao_Contas = "CONTAS";
    e.NomePadrao_Requerimento = "REQUERIM";
    e.BaseArquivoLocal = d.baseLocal;
    e.ArquivoBD_Vandrel = e.BaseArquivoLocal + ".mdb";
    // The local file's password is a setting, never a text of the program.
    e.SenhaBD_Local = QSettings().value("Local/SenhaBD_Local").toString();
}

void Carrega_Parametros()
{
    Estado &e = estado();
    auto le = [&](int i) { return LeControle("CONTROLE", i); };
    // Slip-number triggers on SQLite call back into the program.
    for (db::Connection *c : {e.Conexao_Contas.get(), e.Conexao_Requerimento.get()})
        if (c)
            PreparaConexaoSeqConta(*c);

    e.ParamControle003 = numero(le(3));
    e.ParamControle006 = le(6) == "SIM";
    e.ParamControle007 = le(7) == "SIM";
    e.ParamControle010 = numero(le(10));

    const QString v19 = le(19).trimmed();
    if (!v19.isEmpty()) {
        // The first part is padded to exactly 30 characters so that the text of setting 20 starts
        // at index 30; a longer first part would shift it.
        if (v19.size() > 30)
            throw db::Error(db::ErrorKind::Other, "Type mismatch");
        e.ParamControle019 = v19.leftJustified(30, ' ') + le(20).trimmed();
        Abre_ConexaoIntegracao(); // creates the integration tables when missing
    } else {
        e.ParamControle019.clear();
    }

    const QString v27 = le(27);
    e.TriggerSeqConta = v27.isEmpty() ? QString("N") : v27;
    const QString v62 = le(62), v63 = le(63);
    e.ParamControle062 = v62.isEmpty() ? QString("000") : v62;
    e.ParamControle063 = v63.isEmpty() ? QString("000") : v63;

    const QString v48 = le(48);
    e.ParamControle048.clear();
    // With 48 = "S" and 47 = "7" the parameter becomes "S007". It stays empty when 47 is blank,
    // not a number, zero or negative.
    if (v48.startsWith("S")) {
        const QString v47 = le(47).trimmed();
        bool ok = false;
        const double n = v47.toDouble(&ok);
        if (!v47.isEmpty() && ok && n > 0)
            e.ParamControle048 = v48 + QString("%1").arg(qRound64(n), 3, 10, QChar('0'));
    }

    // Must come before Define_NomesSistema, which in development mode takes the edition from vSis
    // as it finds it.
    if (e.ModoDesenvolvimento)
        e.vSis = numero(le(33));
    Define_NomesSistema();

    // Setting 107 is read only while 104 is "S", so a non-numeric 107 cannot stop the start when
    // it is switched off.
    e.ParamControle107 = le(104) == "S" ? numero(le(107)) : 0;
    const QString v113 = le(113);
    e.ParamControle113 = v113.startsWith("S") ? v113 : QString("N");
    e.ParamControle148 = le(148) == "SIM";
    e.ParamControle163 = le(163) == "S";
    const QString v198 = le(198);
    e.ModuloDVGuia = v198.isEmpty() ? QString("MODULO 10") : v198;

    const QString v197 = le(197);
    e.ParamControle197 = false;
    if (v197.startsWith("S")) {
        // The text is read by position: "S05/03/20240000012345" holds the mark, ten characters of
        // date and ten digits of amount, here 12345, stored as 1234500.
        const QDate d = QDate::fromString(v197.mid(1, 10), "dd/MM/yyyy");
        const QString quantia = v197.mid(11, 10);
        bool ok = false;
        const qint64 centavos = quantia.toLongLong(&ok);
        // The size test stops a cut-off amount from passing as a smaller one, and the sign tests
        // are needed because toLongLong accepts "+000012345".
        if (!d.isValid() || !ok || quantia.size() != 10 || quantia.startsWith('+') || quantia.startsWith('-'))
            throw db::Error(db::ErrorKind::Other, "Type mismatch");
        e.ParamControle197 = true;
        e.ParamControle197_Data = d;
        e.ParamControle197_Valor = centavos * 100;
    }
}

} // namespace rq

