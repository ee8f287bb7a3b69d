/*
 * Turns a return, from a file or from web-API rows, into numbered lines that the order steps ask
 * for by record type and order key. A file is size-checked, its encoding settled, then each line
 * goes through acrescenta, which numbers and indexes it; web lines are queried from
 * GET_WEBAPI_SERQUIA at each request. Both routes leave refused lines out when they are read, not
 * when they are stored. When a field does not parse, NaoNumerico throws with the line that the
 * innermost LinhaEmLeitura named on this thread, and OndeNaoNumerico later looks that text up
 * again to tell the clerk where it stood.
 */
#include "orders/returns/linhas_retorno.h"

#include "common/regras.h"
#include "platform/db/banco.h"

#include "common/controletelas.h"
#include "common/falha_arquivo.h"
#include "common/estado/estado.h"
#include "common/utf8.h"

#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstring>
#include <stdexcept>

namespace rq::retorno {

namespace {

// A multiple of eight, so a full block leaves nothing for the byte-by-byte tail of lrDetecta.
constexpr qint64 kBloco = 256 * 1024;

// Bytes Windows-1252 leaves undefined: a file holding one is not in it.
bool lrIndefinido1252(char ch)
{
    // Plain char may be signed, and 0x81 would then compare as a negative number.
    const auto b = static_cast<unsigned char>(ch);
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// One pass over the file: UTF-8 when it is valid UTF-8 with some non-ASCII
// byte; Windows-1252 when it holds no byte that code page leaves undefined.
Codificacao lrDetecta(QFile &f)
{
    // One decoder for the whole pass: it carries its state over, so a character split between two
    // blocks is not taken for an error.
    QStringDecoder validador(QStringDecoder::Utf8);
    bool naoAscii = false, valido1252 = true;
    while (!f.atEnd()) {
        const QByteArray b = f.read(kBloco);
        if (b.isEmpty())
            break;
        // Eight bytes a step: only a step with a byte above 0x7F looks at each.
        const char *p = b.constData();
        qsizetype i = 0;
        for (; i + 8 <= b.size(); i += 8) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            // The mask tests the top bit of all eight bytes at once. Plain ASCII cannot hold an
            // undefined byte, so the step needs no closer look.
            if (!(w & 0x8080808080808080ull))
                continue;
            naoAscii = true;
            for (int k = 0; k < 8; ++k)
                valido1252 = valido1252 && !lrIndefinido1252(p[i + k]);
        }
        for (; i < b.size(); ++i) {
            naoAscii = naoAscii || static_cast<unsigned char>(p[i]) >= 0x80;
            valido1252 = valido1252 && !lrIndefinido1252(p[i]);
        }
        // The decoding is lazy: only a QString made from it runs it.
        const QString lido = validador.decode(b);
    }
    const QString fim = validador.decode(QByteArray()); // an incomplete sequence at the end counts
    // carrega reads the same open file from its start after this.
    f.seek(0);
    // UTF-8 is tried first because its bytes often pass as Windows-1252 too: "ã" is C3 A3, both
    // defined there. A plain ASCII file falls through to Windows-1252, which reads it the same.
    if (!validador.hasError() && naoAscii)
        return Codificacao::Utf8;
    if (valido1252)
        return Codificacao::Windows1252;
    throw ArquivoRecusado{u("O arquivo de retorno não está em UTF-8 nem em Windows-1252. Verifique!")};
}

} // namespace

// A size that is blank, not a number, zero or negative keeps the default limit, and an encoding
// name not listed here keeps the detection.
LeituraRetorno LeituraDosParametros()
{
    LeituraRetorno l;
    const QString sistema = estado().Sistema_Requerimento;
    bool ok = false;
    const qint64 mb = LeGrava_ControleTelas(false, sistema, "RETORNOCOLETOR", 1).trimmed().toLongLong(&ok);
    if (ok && mb > 0)
        l.limiteBytes = mb * 1024 * 1024;
    const QString cod = LeGrava_ControleTelas(false, sistema, "RETORNOCOLETOR", 2).trimmed().toUpper();
    if (cod == "UTF-8" || cod == "UTF8")
        l.codificacao = Codificacao::Utf8;
    else if (cod == "WINDOWS-1252" || cod == "ANSI")
        l.codificacao = Codificacao::Windows1252;
    return l;
}

void ArquivoRetorno::carrega(const QString &caminho, const LeituraRetorno &leitura)
{
    const qint64 tamanho = QFileInfo(caminho).size();
    // The limit itself is accepted: with 16 MB, a file of 16,777,216 bytes passes and one byte
    // more is refused.
    if (tamanho > leitura.limiteBytes)
        throw ArquivoRecusado{u("O arquivo de retorno tem %1 MB, acima do limite de %2 MB: não é um arquivo de "
                                "coletor. Verifique!")
                                  .arg(QString::number(double(tamanho) / (1024 * 1024), 'f', 1))
                                  .arg(leitura.limiteBytes / (1024 * 1024))};
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(FalhaArquivo(f, AcaoArquivo::Ler, u("o arquivo de retorno")).toStdString());
    Codificacao cod = leitura.codificacao;
    if (cod == Codificacao::Automatica)
        cod = lrDetecta(f);
    QStringDecoder dec(cod == Codificacao::Utf8 ? "UTF-8" : "windows-1252");
    // Emptied only once size, opening and encoding have passed, so a refusal above leaves the
    // earlier content in place. A failure further down leaves the lines read so far. The refusals
    // go too, since line numbers restart at 1.
    linhas_.clear();
    porChave_.clear();
    porTipo_.clear();
    recusadas_.clear();
    qint64 lidos = 0;
    while (!f.atEnd()) {
        const QByteArray b = f.readLine();
        // readLine gives at least the line end while there is data, so nothing before the end of
        // the file means a read error.
        if (b.isEmpty() && !f.atEnd())
            throw std::runtime_error(FalhaArquivo(f, AcaoArquivo::Ler, u("o arquivo de retorno")).toStdString());
        lidos += b.size();
        QString l = dec.decode(b);
        if (l.endsWith('\n'))
            l.chop(1);
        acrescenta(l);
        // Told every 1000 lines and at the last one: 2,500 lines give three calls.
        if (leitura.progresso && (linhas_.size() % 1000 == 0 || f.atEnd()))
            leitura.progresso(lidos, tamanho);
    }
    // The decoder keeps its error state from line to line, so one check after the loop covers the
    // whole file.
    if (dec.hasError())
        throw ArquivoRecusado{u("O arquivo de retorno não está em UTF-8. Verifique!")};
}

void ArquivoRetorno::carregaTexto(const QString &texto)
{
    linhas_.clear();
    porChave_.clear();
    porTipo_.clear();
    recusadas_.clear();
    // "A\nB\n" splits into "A", "B" and an empty part that is dropped. Empty lines in the middle
    // stay, so that the numbering matches the text.
    QStringList partes = texto.split('\n');
    // The line end of the last line leaves an empty part, not a line.
    if (!partes.isEmpty() && partes.last().isEmpty())
        partes.removeLast();
    for (const QString &l : partes)
        acrescenta(l);
}

void ArquivoRetorno::acrescenta(QString l)
{
    if (l.endsWith('\r'))
        l.chop(1);
    // The indexes hold positions from 0 while `numero` counts from 1. A line under three
    // characters keeps its number and shows in todas(), but is not indexed, so linhas() never
    // returns it.
    const int i = int(linhas_.size());
    linhas_ << LinhaLida{i + 1, l};
    if (l.size() < 3)
        return;
    const QString tipo = l.left(3);
    porTipo_[tipo] << i;
    // "D15" followed by "00012320241" and four blanks is filed under "D15|00012320241".
    porChave_[tipo + "|" + l.mid(3, 15).trimmed()] << i;
}

QStringList ArquivoRetorno::linhas(const QString &tipo, const QString &chave) const
{
    QStringList out;
    // Refusals are held by line number, not by position, and are tested here because the indexes
    // are not rebuilt after recusa().
    for (int i : chave.isEmpty() ? porTipo_.value(tipo) : porChave_.value(tipo + "|" + chave.trimmed()))
        if (!recusadas_.contains(linhas_.at(i).numero))
            out << linhas_.at(i).texto;
    return out;
}

QStringList LinhasDoRegistro(db::Connection &c, const FonteLinhas &fonte, const QString &tipo, const QString &chave)
{
    if (!fonte.web())
        return fonte.arquivo->linhas("D" + tipo, chave);
    QString sql = "SELECT reg, linha FROM " + TabelaContas(c, "GET_WEBAPI_SERQUIA") + " WHERE CodBusca = ? AND D = ?";
    // The D column holds the type as a number, so "15" is bound as 15; the file's index uses
    // "D15".
    db::Binds binds{fonte.codBusca, tipo.toInt()};
    if (!chave.isEmpty()) {
        // SUBSTR counts from 1: these are the same columns that acrescenta takes with mid(3, 15).
        sql += " AND TRIM(SUBSTR(linha, 4, 15)) = ?";
        binds << chave.trimmed();
    }
    QStringList out;
    for (const db::Row &r : c.query(sql + " ORDER BY reg", binds))
        if (!fonte.recusadas.contains(r.integer("reg")))
            out << r.text("linha");
    return out;
}

QVector<LinhaLida> LinhasDaBuscaWeb(db::Connection &c, qint64 codBusca)
{
    QVector<LinhaLida> out;
    for (const db::Row &r : c.query("SELECT reg, linha FROM " + TabelaContas(c, "GET_WEBAPI_SERQUIA") +
                                        " WHERE CodBusca = ? AND D <> 10 ORDER BY reg",
                                    {codBusca}))
        out << LinhaLida{r.integer("reg"), r.text("linha")};
    // `numero` holds the row's reg here, which the refusals are matched by; NumeraLinhasDaBusca
    // turns it into a line number.
    return out;
}

QVector<LinhaLida> NumeraLinhasDaBusca(db::Connection &c, qint64 codBusca, QVector<LinhaLida> linhas)
{
    // Every row of the fetch is counted, results included, whichever lines were passed: regs 501,
    // 502 and 507 become 1, 2 and 3. The lines come by value, so the caller's own keep their reg.
    QHash<qint64, qint64> posicao;
    qint64 n = 0;
    for (const db::Row &r : c.query("SELECT reg FROM " + TabelaContas(c, "GET_WEBAPI_SERQUIA") +
                                        " WHERE CodBusca = ? ORDER BY reg",
                                    {codBusca}))
        posicao.insert(r.integer("reg"), ++n);
    for (LinhaLida &l : linhas)
        l.numero = posicao.value(l.numero, 0);
    return linhas;
}

namespace {
// A pointer, not a copy: the string given to LinhaEmLeitura must outlive it.
thread_local const QString *gLinhaEmLeitura = nullptr;
} // namespace

LinhaEmLeitura::LinhaEmLeitura(const QString &linha) : anterior_(gLinhaEmLeitura) { gLinhaEmLeitura = &linha; }

LinhaEmLeitura::~LinhaEmLeitura() { gLinhaEmLeitura = anterior_; }

void NaoNumerico(const QString &campo, const QString &esperado)
{
    // The exception takes its own copy of the line, because unwinding destroys the guard that
    // named it before anyone catches this.
    throw CampoNaoNumerico(gLinhaEmLeitura ? *gLinhaEmLeitura : QString(), campo, esperado);
}

qint64 CodigoDaLinha(const QString &campo)
{
    bool ok = false;
    // Blanks around the number are allowed, but an empty field throws instead of counting as zero:
    // "0012" gives 12.
    const qint64 n = campo.trimmed().toLongLong(&ok);
    if (!ok)
        NaoNumerico(campo);
    return n;
}

QString OndeNaoNumerico(const std::exception &e, const FonteLinhas &fonte, const QString &origem)
{
    const auto *n = dynamic_cast<const CampoNaoNumerico *>(&e);
    if (!n || n->linha.isEmpty())
        return {};
    QString onde;
    if (fonte.arquivo) {
        onde = QString::fromUtf8("Arquivo ") + origem;
        // The line is found again by its full text, so of identical lines the first is named.
        for (const LinhaLida &l : fonte.arquivo->todas())
            if (l.texto == n->linha) {
                onde += QString::fromUtf8(", linha ") + QString::number(l.numero);
                break;
            }
    } else {
        qint64 numero = 0;
        // Number 0 marks a row outside the fetch and is skipped; when nothing matches, the message
        // names only the order.
        for (const LinhaLida &l : fonte.linhasWeb)
            if (l.numero > 0 && l.texto == n->linha) {
                numero = l.numero;
                break;
            }
        onde = QString::fromUtf8("Retorno da busca ") + QString::number(fonte.codBusca) +
               (numero > 0 ? QString::fromUtf8(", linha ") + QString::number(numero) + QString::fromUtf8(", O.S ")
                           : QString::fromUtf8(", linha da O.S ")) +
               n->linha.mid(3, 15).trimmed();
    }
    // The columns are told only where the text read stands once in the line.
    const QString t = n->campo.trimmed();
    // A field "12A" found once, at index 18, is told as columns 19 to 21. When it is blank or
    // stands more than once, no columns are told.
    const int de = t.isEmpty() ? -1 : int(n->linha.indexOf(t));
    QString colunas;
    if (de >= 0 && de == int(n->linha.lastIndexOf(t)))
        colunas = QString::fromUtf8(" nas colunas ") + QString::number(de + 1) + QString::fromUtf8(" a ") +
                  QString::number(de + int(t.size()));
    return onde + QString::fromUtf8(" (registro ") + n->linha.left(3) + "): " + n->esperado +
           colunas + QString::fromUtf8(", veio \"") + t.left(20) + "\".";
}

} // namespace rq::retorno
