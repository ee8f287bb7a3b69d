/*
 * Builds the fixed-layout identifiers of a slip's PIX charge, checks that their parts fit, and
 * runs an external helper process to register them. Atualiza_PIXGuia is the full path: it settles
 * the slip's index, reads the settings, has MotivoTxIDEstatico check the parts, stores both texts
 * in Espelho_Conta and then runs the program with the slip's key. Waiting and detached launches
 * share chamadaSuporte, so the argument layout is the same for both. The connection data comes
 * from estado(), which must be filled beforehand.
 */
#include "common/pix.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/externos.h"
#include "common/sqltexto.h"
#include "common/validacao.h"
#include "common/estado/estado.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace rq {

namespace {

// The slip's key as one text, without padding: 123, "202405", 1 and 2 give "123-202405-1-2". It
// serves both the support program's parameter and the operator's messages.
QString chaveGuia(qint32 num, const QString &ref, int tipo, int indice)
{
    return QString::number(num) + "-" + ref + "-" + QString::number(tipo) + "-" + QString::number(indice);
}

} // namespace

namespace {

// The code's digits without its leading zeros, as the identifier pads them.
QString digitosPix(const QString &codigoPix)
{
    QString d = Somente_Numeros(codigoPix);
    // Leading zeros must not count toward the limit of 6 digits: "00012345" is left as "12345" and
    // fits, though it was written with 8.
    qsizetype i = 0;
    while (i < d.size() && d[i] == u'0')
        ++i;
    return d.mid(i);
}

} // namespace

QString MotivoCodigoPIX(const QString &codigoPix)
{
    const QString digitos = digitosPix(codigoPix);
    if (digitos.size() <= 6)
        return {};
    return QString::fromUtf8("O código PIX da empresa (%1) tem %2 dígitos; o identificador da guia comporta 6.")
        .arg(codigoPix.trimmed())
        .arg(digitos.size());
}

// The parts are checked in turn and the first that does not fit gives the text. The limits are the
// field widths used by TxIDEstaticoPIX: 9999999 is the largest number of 7 digits, 9 the largest
// kind of one. Of `ref` only the length is checked, not that it is a month.
QString MotivoTxIDEstatico(const QString &codigoPix, int tipo, qint32 numRequerimento, const QString &ref)
{
    if (const QString m = MotivoCodigoPIX(codigoPix); !m.isEmpty())
        return m;
    if (numRequerimento < 0 || numRequerimento > 9999999)
        return QString::fromUtf8("O número do requerimento %1 tem mais de 7 dígitos.").arg(numRequerimento);
    if (tipo < 0 || tipo > 9)
        return QString::fromUtf8("O tipo da guia %1 tem mais de 1 dígito.").arg(tipo);
    if (ref.size() != 6)
        return QString::fromUtf8("A referência %1 não tem 6 posições.").arg(ref);
    return {};
}

QString TxIDEstaticoPIX(const QString &codigoPix, int tipo, qint32 numRequerimento, const QString &ref)
{
    if (!MotivoTxIDEstatico(codigoPix, tipo, numRequerimento, ref).isEmpty())
        return {};
    // The digits as text: read as a number, a long code overflowed to zeros.
    const QString digitos = digitosPix(codigoPix);
    // Six nines add up to 54, so the sum of a code that passed the check fits its 2 positions.
    int soma = 0;
    for (const QChar c : digitos)
        soma += c.unicode() - '0';
    // Code "0123", kind 1, request 4567 and "202405" give "REC" "000123" "06" "1" "0004567"
    // "202405": 3 + 6 + 2 + 1 + 7 + 6 = 25 characters.
    return "REC" + digitos.rightJustified(6, '0') + zeros(soma, 2) + QString::number(tipo) + zeros(numRequerimento, 7) +
           ref;
}

QString InfoAdicionalPIX(qint32 numRequerimento, const QString &ref)
{
    // Five is a minimum width and nothing is cut: 123 gives "00123202405", 1234567 gives
    // "1234567202405".
    return QString("%1").arg(numRequerimento, 5, 10, QChar('0')) + ref;
}

QString ProgramaSuporte()
{
    const QDir pasta(QDir(estado().DirExe_Contas).filePath("ProgSuporteVandrel"));
    // The name without extension wins when both files exist. When neither does, that path is still
    // returned, so the launch fails on it and the message can name it.
    for (const char *nome : {"progSuporteVandrel", "progSuporteVandrel.exe"})
        if (QFileInfo(pasta.filePath(nome)).isFile())
            return pasta.filePath(nome);
    return pasta.filePath("progSuporteVandrel");
}

int Executa_ProgSuporte(const QString &operacao, const QString &parametro)
{
    return Executa_ProgSuporte(operacao, parametro, {});
}

namespace {

struct ChamadaSuporte {
    QStringList argumentos;
    QProcessEnvironment ambiente;
};

ChamadaSuporte chamadaSuporte(const QString &operacao, const QString &parametro,
                              const QHash<QString, QString> &ambienteExtra)
{
    const Estado &e = estado();
    ChamadaSuporte c;
    // The program reads these by position, so the order is fixed and an unused slot stays as an
    // empty text instead of being dropped.
    c.argumentos = QStringList{e.NomeServidor.trimmed(),
                               "1",
                               e.UsuarioBD.trimmed(),
                               QString(), // the password travels in the environment
                               e.ConexaoConfiavel,
                               e.NomeBancodeDados_Contas.trimmed(),
                               e.NomeBancodeDados_Requerimento.trimmed(),
                               "1433",
                               e.Identificador_Operador.trimmed(),
                               operacao,
                               parametro};
    // Its own variable only: the password as the connection uses it.
    c.ambiente = AmbienteFilho();
    c.ambiente.insert(QString::fromLatin1(kVariavelSenhaSuporte), e.SenhaBD);
    // Added last: an extra variable with a name already present replaces the earlier value.
    for (auto v = ambienteExtra.cbegin(); v != ambienteExtra.cend(); ++v)
        c.ambiente.insert(v.key(), v.value());
    return c;
}

} // namespace

int Executa_ProgSuporte(const QString &operacao, const QString &parametro, const QHash<QString, QString> &ambienteExtra)
{
    const ChamadaSuporte c = chamadaSuporte(operacao, parametro, ambienteExtra);
    return Executa_Comando(ProgramaSuporte(), c.argumentos, c.ambiente);
}

bool Inicia_ProgSuporte(const QString &operacao, const QString &parametro)
{
    const ChamadaSuporte c = chamadaSuporte(operacao, parametro, {});
    // startDetached leaves the program running on its own, so this local object may go away at
    // once; the exit code is never seen here.
    QProcess p;
    p.setProgram(ProgramaSuporte());
    p.setArguments(c.argumentos);
    p.setProcessEnvironment(c.ambiente);
    return p.startDetached();
}

bool Atualiza_PIXGuia(qint32 numRequerimento, const QString &ref, int tipo, int &indice)
{
    Estado &e = estado();
    db::Connection &c = *e.Conexao_Requerimento;
    // Index 0: the request's last slip of the kind, in both branches.
    if (indice == 0)
        indice = c.scalar("SELECT MAX(indice) FROM Espelho_Conta WHERE num_requerimento = ? "
                          "AND data_ref_requerimento = ? AND tipo = ?",
                          {numRequerimento, ref, tipo}, 0)
                     .toInt();
    // Built only after `indice` is settled, since it copies the value. Its order is that of the
    // placeholders in `onde`.
    const db::Binds chave{numRequerimento, ref, tipo, indice};
    const QString onde = " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo = ? AND indice = ?";

    // Only a NULL identifier is replaced by an empty one; a slip that got its identifier while PIX
    // was on keeps it.
    if (LeControle("CONTROLE", 304) != "SIM") {
        c.exec("UPDATE Espelho_Conta SET TxIDEstatico = '', InfoAdicPIX = ''" + onde + " AND TxIDEstatico IS NULL", chave);
        return false;
    }
    // Without a configured code the method ends quietly: no message, and the slip's row is left as
    // it was.
    const QString codigoPix = LeControle("CONTROLE_PIX", 4);
    if (codigoPix.trimmed().isEmpty())
        return false;
    // Confirms that the slip exists before anything is built. From here on the key values come
    // from the row itself, not from the arguments.
    const db::Rows guia = c.query("SELECT num_requerimento, data_ref_requerimento, tipo, indice FROM Espelho_Conta" + onde,
                                  chave);
    if (guia.isEmpty())
        return false;
    const db::Row &g = guia.front();
    const qint32 num = qint32(g.integer("num_requerimento"));
    const QString refGuia = g.text("data_ref_requerimento");
    const int tipoGuia = int(g.integer("tipo"));
    if (const QString motivo = MotivoTxIDEstatico(codigoPix, tipoGuia, num, refGuia); !motivo.isEmpty()) {
        // Left without identifiers: the slip goes on without its PIX code.
        caixa::MsgBox(QString::fromUtf8("Não foi possível gerar o PIX da guia %1.\n%2\nO identificador do PIX tem no "
                                        "máximo 25 posições. Verifique...!")
                          .arg(chaveGuia(num, refGuia, tipoGuia, int(g.integer("indice"))), motivo),
                      caixa::Critico, "Controle de Dados");
        return false;
    }
    // The two new values are bound ahead of the key because the SET placeholders come before those
    // of the WHERE.
    c.exec("UPDATE Espelho_Conta SET TxIDEstatico = ?, InfoAdicPIX = ?" + onde,
           db::Binds{TxIDEstaticoPIX(codigoPix, tipoGuia, num, refGuia), InfoAdicionalPIX(num, refGuia)} + chave);

    // The key, a plus sign and the table with its database, such as
    // "123-202405-1-2+BASE.ESPELHO_CONTA" for a database called BASE.
    const QString parametro = chaveGuia(num, refGuia, tipoGuia, int(g.integer("indice"))) + "+" +
                              e.NomeBancodeDados_Requerimento.trimmed() + ".ESPELHO_CONTA";
    // The program receives the slip's key and table, not the identifiers, so they must be in the
    // row before it runs. If it fails, this method does not take them back out.
    const int codigo = Executa_ProgSuporte("18", parametro);
    if (codigo == 0)
        return true;
    // A negative code means that the program did not run, so the text names its path; a positive
    // one is the program's own exit code.
    const QString motivo = codigo < 0 ? QString::fromUtf8("O programa de suporte não pôde ser executado (%1).")
                                            .arg(QDir::toNativeSeparators(ProgramaSuporte()))
                                      : QString::fromUtf8("O programa de suporte terminou com o código %1.").arg(codigo);
    caixa::MsgBox(QString::fromUtf8("Não foi possível registrar o PIX da guia %1.\n%2\nVerifique...!")
                      .arg(chaveGuia(num, refGuia, tipoGuia, int(g.integer("indice"))), motivo),
                  caixa::Critico, "Controle de Dados");
    return false;
}

} // namespace rq
