/*
 * Lays out fixed-width remittance records, writes them through a temporary file, and reads from
 * the database the slips, payers and printed numbers of a batch. A Registro collects its fields in
 * order and refuses a number that does not fit with CampoRecusado; ArquivoRemessa renders records
 * into a block buffer, so termina() has to follow the last one or its bytes stay in memory.
 * ExecutaRemessa runs the caller's writer, which reports through a Desfecho, and gives the file
 * its final name once the batch is recorded. Payers and printed numbers are loaded per batch, and
 * the lookups per slip then work from memory.
 */
#include "finance/bank/remessa_comum.h"

#include "common/boleto.h"
#include "common/caixa.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/erros_adiados.h"
#include "common/regras.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <stdexcept>
#include <unistd.h>

namespace rq::banco {

const char *const kTituloRemessa = "Controle de Dados";

// The what() text is in English and names no slip; the clerk's text comes from mensagem(). A field
// is refused while its record is being built, where the slip is not known, so guia_ stays empty
// until daGuia() is called, and mensagem() then leaves the slip out.
CampoRecusado::CampoRecusado(int posicao, int largura, const QString &valor, const QString &campo, bool negativo)
    : std::runtime_error("remittance field at " + std::to_string(posicao) + " cannot hold " + valor.toStdString()),
      posicao_(posicao), largura_(largura), valor_(valor), campo_(campo), negativo_(negativo)
{
}

void CampoRecusado::daGuia(const DadosFichaComp &g)
{
    // The number the clerk sees on the slip; the slip's key when it has none.
    guia_ = g.GuiaCodBarras.trimmed();
    if (guia_.isEmpty())
        guia_ = QString::number(g.Tipo) + "/" + QString::number(g.Indice) + "/" + QString::number(g.Num_guia) + "/" +
                g.Data_ref.trimmed();
}

QString CampoRecusado::mensagem() const
{
    // Starts with "o campo" because both messages below end in a bare "n", which together read "no
    // campo". Positions count from 1 and include the last one: position 120 with width 15 reads
    // "posições 120 a 134".
    const QString campo = (campo_.isEmpty() ? QString::fromUtf8("o campo") : QString::fromUtf8("o campo ") + campo_) +
                          QString::fromUtf8(" (posições ") + QString::number(posicao_) + " a " +
                          QString::number(posicao_ + largura_ - 1) + ")";
    const QString de = guia_.isEmpty() ? QString() : QString::fromUtf8(" da guia ") + guia_;
    if (negativo_)
        return QString::fromUtf8("O valor ") + valor_ + de + QString::fromUtf8(" é negativo e não pode ser enviado n") +
               campo + QString::fromUtf8(".\nNenhum arquivo foi gerado. Operação cancelada...");
    return QString::fromUtf8("O valor ") + valor_ + de + QString::fromUtf8(" não cabe n") + campo + ", de " +
           QString::number(largura_) + QString::fromUtf8(largura_ == 1 ? " dígito" : " dígitos") +
           QString::fromUtf8(".\nNenhum arquivo foi gerado. Operação cancelada...");
}

namespace {

[[noreturn]] void recusa(int posicao, int largura, const QString &valor, const char *campo, fixo::Excesso e)
{
    // The name may be null; it then becomes an empty string, which mensagem() shows as a plain "o
    // campo".
    throw CampoRecusado(posicao, largura, valor, campo ? QString::fromUtf8(campo) : QString(),
                        e == fixo::Excesso::Negativo);
}

} // namespace

// The check is made when the field is added because escreve() depends on it: its digit loop would
// silently drop the high digits of a wider number, and a value below zero would be taken for the
// mark of a field kept as text.
Registro &Registro::num(int posicao, int largura, qint64 valor, const char *campo)
{
    if (const fixo::Excesso e = fixo::NaoCabe(valor, largura); e != fixo::Excesso::Nenhum)
        recusa(posicao, largura, QString::number(valor), campo, e);
    campos_.append({posicao, largura, Modo::Numero, valor, {}});
    return *this;
}

Registro &Registro::num(int posicao, int largura, const QString &digitos, const char *campo)
{
    if (const fixo::Excesso e = fixo::NaoCabe(digitos, largura); e != fixo::Excesso::Nenhum)
        recusa(posicao, largura, digitos.trimmed(), campo, e);
    // The -1 is that mark: escreve() then takes the digits from the text and pads them, instead of
    // dividing a number.
    campos_.append({posicao, largura, Modo::Numero, -1, digitos});
    return *this;
}

Registro &Registro::valor(int posicao, int largura, db::Dinheiro v, const char *campo)
{
    const QString centavos = Centavos(v);
    // The width is checked on the centavos, as they go to the file, but a refusal shows the amount
    // as money: 1234.5 is checked as "123450" and shown as "1234,50".
    if (const fixo::Excesso e = fixo::NaoCabe(centavos, largura); e != fixo::Excesso::Nenhum)
        recusa(posicao, largura, v.arredondado(2).texto(2).replace('.', ','), campo, e);
    campos_.append({posicao, largura, Modo::Numero, -1, centavos});
    return *this;
}

Registro &Registro::centavos(int posicao, int largura, const QString &centavos, const char *campo)
{
    if (const fixo::Excesso e = fixo::NaoCabe(centavos, largura); e != fixo::Excesso::Nenhum) {
        // "1000000000000000" is shown as the clerk keyed it, 10000000000000,00.
        QString t = centavos.trimmed();
        // The sign is set aside so that the zeros and the comma are worked out on digits alone,
        // and is put back in the call to recusa().
        const bool menos = t.startsWith(u'-');
        if (menos)
            t.remove(0, 1);
        // Stops at three digits, so one is left before the comma: "000012345" becomes "12345" and
        // is shown as "123,45".
        while (t.size() > 3 && t.startsWith(u'0'))
            t.remove(0, 1);
        // Short amounts get their zeros back, or the comma would have no digit before it: "-5"
        // goes through "005" and "0,05" to "-0,05".
        t = t.rightJustified(3, u'0');
        t.insert(t.size() - 2, u',');
        recusa(posicao, largura, menos ? "-" + t : t, campo, e);
    }
    campos_.append({posicao, largura, Modo::Numero, -1, centavos});
    return *this;
}

Registro &Registro::data(int posicao, const QDate &d)
{
    // Day, month and year as one number, whose leading zero comes back from the padding to eight:
    // 5 March 2024 gives 5032024 and is written 05032024. An invalid date goes as eight zeros.
    return num(posicao, 8, d.isValid() ? d.day() * 1000000LL + d.month() * 10000LL + d.year() : 0);
}

// Text is not refused for its length, unlike numbers: escreve() cuts it at the width or fills the
// rest with blanks. Blanks at its start are kept and take up columns.
Registro &Registro::txt(int posicao, int largura, const QString &texto)
{
    campos_.append({posicao, largura, Modo::Texto, -1, texto});
    return *this;
}

Registro &Registro::ajustado(int posicao, int largura, const QString &texto)
{
    campos_.append({posicao, largura, Modo::Ajustado, -1, texto});
    return *this;
}

// Fields must be added in the order of their positions, the first at 1, with no gap and no
// overlap: after a field at 1 of width 3 the next has to be at 4. A breach is a mistake in the
// layout, not in the data, hence logic_error and not CampoRecusado.
void Registro::confere() const
{
    int proxima = 1;
    for (const Campo &c : campos_) {
        if (c.posicao != proxima)
            throw std::logic_error("remittance record field at " + std::to_string(c.posicao) + ", expected " +
                                   std::to_string(proxima));
        proxima += c.largura;
    }
    // After the last field proxima is one past the end, so a record of 240 characters must arrive
    // here with 241.
    if (proxima != comprimento_ + 1)
        throw std::logic_error("remittance record of " + std::to_string(proxima - 1) + " characters");
}

namespace {

// The two overloads let one escreve() fill both a QString and the bytes of the file. In bytes, a
// character up to 0xFF keeps its value and a higher one becomes '?', so each still takes one
// column and the later fields do not shift.
inline void poe(QChar *d, QChar c) { *d = c; }
inline void poe(char *d, QChar c) { *d = c.unicode() > 0xFF ? '?' : char(c.unicode()); }

// A line break (or any control character) typed in a name or an address
// would split the record in the file: it goes as a blank.
template <class C>
void copia(QStringView t, C *d)
{
    for (const QChar c : t)
        poe(d++, c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(u' ') : c);
}

template <class C>
void preenche(C *d, qsizetype n, char c)
{
    for (qsizetype i = 0; i < n; ++i)
        poe(d + i, QChar(c));
}

} // namespace

// Writes exactly comprimento_ characters, with no terminator, into a buffer the caller has sized.
template <class C>
void Registro::escreve(C *registro) const
{
    // Must come before any write: both callers hand over a buffer whose contents are not set, and
    // it is the unbroken run of fields that fills each position and keeps the writes inside the
    // record.
    confere();
    for (const Campo &c : campos_) {
        C *d = registro + c.posicao - 1;
        if (c.numero >= 0) {
            // Zeros on the left; num() refused a wider one.
            qint64 n = c.numero;
            // From the last digit to the first: 42 in a width of 5 writes 2, 4, 0, 0, 0 from right
            // to left. It runs the full width, which gives the zeros on the left and makes a value
            // of 0 all zeros.
            for (int i = c.largura - 1; i >= 0; --i, n /= 10)
                poe(d + i, QChar(u'0' + int(n % 10)));
            continue;
        }
        // The view t points into v, so v has to live until copia() is done.
        const QString v = fixo::NaPaginaDoArquivo(c.texto); // no copy for a plain text
        QStringView t(v);
        qsizetype zeros = 0;
        switch (c.modo) {
        case Modo::Numero:
            t = t.trimmed();
            // "123" in a width of 6 gets three zeros in front; an empty text fills the whole field
            // with zeros.
            zeros = c.largura - t.size();
            break;
        case Modo::Ajustado:
            // Trimmed when it fits; else the start of the untrimmed text.
            if (t.trimmed().size() < c.largura)
                t = t.trimmed();
            break;
        case Modo::Texto:
            break;
        }
        if (t.size() > c.largura)
            t = t.left(c.largura);
        // For a number, zeros and digits together take the whole width, so the blank fill below
        // has nothing to do. For the text modes zeros is 0 and the text starts at the field's
        // first column.
        preenche(d, zeros, '0');
        copia(t, d + zeros);
        preenche(d + zeros + t.size(), c.largura - zeros - t.size(), ' ');
    }
}

QString Registro::texto() const
{
    QString out(comprimento_, Qt::Uninitialized);
    escreve(out.data());
    return out;
}

namespace {
// With lines of 242 bytes, 240 and the line end, a block takes 270 records before it is written.
constexpr qsizetype kBloco = 64 * 1024;
}

// Gives room for n bytes, to be filled before the next call: that call may write the block out and
// reuse it, so the pointer must not be kept. A record that would pass the block's size first sends
// out what is there, so no record is split between two writes. Each call counts as one record in
// registros_.
char *ArquivoRemessa::acrescenta(qsizetype n)
{
    if (bloco_.size() + n > kBloco)
        termina();
    if (bloco_.capacity() < kBloco)
        bloco_.reserve(kBloco);
    const qsizetype antes = bloco_.size();
    bloco_.resize(antes + n);
    ++registros_;
    return bloco_.data() + antes;
}

namespace {
// A file that did not take all it was given (a full disk, a lost share),
// named to the clerk; the device's own text is not in Portuguese.
std::runtime_error FalhaGravacao(const QFileDevice *f)
{
    const QFileInfo i(f ? f->fileName() : QString());
    // A run's own temporary file is told by the name it is written for.
    QString nome = i.fileName();
    // The temporary name ends in a random part and ".tmp", and the section drops both:
    // "X.txt.1a2b.tmp" is shown as "X.txt".
    if (nome.endsWith(".tmp"))
        nome = nome.section('.', 0, -3);
    return std::runtime_error(
        (f ? QString::fromUtf8("Não foi possível gravar o arquivo de remessa %1 na pasta %2. Verifique se há espaço "
                               "em disco e se a pasta pode ser gravada.")
                 .arg(nome, QDir::toNativeSeparators(i.absolutePath()))
           : QString::fromUtf8("Não foi possível gravar o arquivo de remessa."))
            .toStdString());
}
} // namespace

void ArquivoRemessa::termina()
{
    if (bloco_.isEmpty())
        return;
    // A short write counts as a failure too. The cast gives null for a device that is not a file,
    // such as the QBuffer of BytesDoArquivo(), and the message then goes without name and folder.
    if (destino_.write(bloco_) != bloco_.size())
        throw FalhaGravacao(qobject_cast<QFileDevice *>(&destino_));
    // Emptied by resize and not by clear(), which would give up the reserved block that the next
    // records use.
    bloco_.resize(0);
}

ArquivoRemessa &ArquivoRemessa::operator<<(const Registro &r)
{
    // The two bytes past the record are for the CR and LF that end each line.
    char *d = acrescenta(r.comprimento_ + 2);
    r.escreve(d);
    d[r.comprimento_] = '\r';
    d[r.comprimento_ + 1] = '\n';
    return *this;
}

// For a line already laid out: its length is not checked, but control characters still become
// blanks, so one string gives exactly one line.
ArquivoRemessa &ArquivoRemessa::operator<<(const QString &registro)
{
    char *d = acrescenta(registro.size() + 2);
    copia(QStringView(registro), d);
    d[registro.size()] = '\r';
    d[registro.size() + 1] = '\n';
    return *this;
}

QByteArray BytesDoArquivo(const QStringList &registros)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    ArquivoRemessa a(b);
    for (const QString &r : registros)
        a << r;
    // Without this the records still in the block would be missing from out.
    a.termina();
    return out;
}

void AbreTemporario(Desfecho &d, QFile &f, const QString &pasta, const QString &nome)
{
    // A name of this run's own, created new: two workstations writing one
    // batch's file again never write, rename or remove each other's.
    QString caminho;
    // Another name is tried only when the failure was a name already taken, up to 16 tries in all.
    // Any other failure, such as a missing folder, would repeat with each name and is reported at
    // once.
    for (int tentativa = 0;; ++tentativa) {
        caminho = QDir(pasta).filePath(nome + "." + QString::number(QRandomGenerator::system()->generate(), 16) + ".tmp");
        f.setFileName(caminho);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (tentativa == 15 || !QFile::exists(caminho))
            throw std::runtime_error(
                QString::fromUtf8("Não foi possível criar o arquivo de remessa %1 na pasta %2. Verifique se a pasta "
                                  "existe e se pode ser gravada.")
                    .arg(nome, QDir::toNativeSeparators(pasta))
                    .toStdString());
    }
    // Set only after the file is open: ExecutaRemessa() removes the file named here when the batch
    // fails, and it must be one that this run created.
    d.temporario = caminho;
    d.nome = nome;
}

// The order matters: flush() hands Qt's own buffer to the system and fsync() puts on the disk what
// the system holds, so the other way round the last bytes could be left out.
void FechaTemporario(QFile &f)
{
    // On the disk before the commit: a committed batch's file must outlive a crash.
    if (!f.flush() || ::fsync(f.handle()) != 0)
        throw FalhaGravacao(&f);
    f.close();
}

// The file is named in d before any byte is written, so a failed write leaves ExecutaRemessa()
// able to remove it.
void GravaTemporario(Desfecho &d, const QString &pasta, const QString &nome, const QByteArray &bytes)
{
    QFile f;
    AbreTemporario(d, f, pasta, nome);
    if (f.write(bytes) != bytes.size())
        throw FalhaGravacao(&f);
    FechaTemporario(f);
}

// Gives true when the batch is recorded and its file has its final name. On false, NumArq tells
// the cases apart: 0 means that nothing was recorded, while another number is a recorded batch
// whose contents lie in the file NomeArquivo names. grava may be called again after a failure,
// with a fresh Desfecho each time.
bool ExecutaRemessa(const QString &pasta, const std::function<void(Desfecho &)> &grava, int &NumArq,
                    QString &NomeArquivo)
{
    NumArq = 0;
    NomeArquivo.clear();
    int resposta = 0, contador = 0;
    Desfecho d;
    for (;;) {
        d = Desfecho();
        ErrosAdiados adiados;
        try {
            grava(d);
        } catch (const CampoRecusado &e) {
            // A slip to mend, not a failure to retry.
            d.gravado = false;
            d.mensagem = e.mensagem();
            d.estilo = caixa::Critico;
        } catch (const std::exception &e) {
            d.gravado = false;
            d.mensagem.clear();
            Trata_Erro(resposta, contador, DescricaoFalha(e));
        }
        // The transaction ended inside grava; a file of a batch not committed goes.
        if (!d.gravado && !d.temporario.isEmpty())
            QFile::remove(d.temporario);
        // Comes after the removal above, so a new try does not leave the failed one's temporary
        // file behind.
        if (!adiados.relata(resposta, contador))
            break;
        ++contador;
    }
    // Shown after the loop, once the last try is over. It carries refusals of a field as well as
    // notices from grava, such as a run with nothing to send.
    if (!d.mensagem.isEmpty())
        caixa::MsgBox(d.mensagem, d.estilo, kTituloRemessa);
    if (!d.gravado)
        return false;
    // The batch is committed: from here on its number is the caller's, and
    // its only file is never removed.
    NumArq = d.numArq;
    const QString final = QDir(pasta).filePath(d.nome);
    for (;;) {
        // QFile::rename() does not replace an existing file, so one left from an earlier run of
        // the batch has to go first. This is repeated on each retry.
        if (QFile::exists(final))
            QFile::remove(final);
        if (QFile::rename(d.temporario, final))
            break;
        const QString lote = zeros(d.numArq, 6);
        const QString temporario = QFileInfo(d.temporario).fileName();
        const QString texto = QString::fromUtf8("O lote ") + lote + QString::fromUtf8(" foi gravado, mas o arquivo ") + d.nome +
                              QString::fromUtf8(" não pôde ser criado. O conteúdo do lote está no arquivo ") + temporario +
                              QString::fromUtf8(", na mesma pasta: renomeie-o ou gere o lote ") + lote +
                              QString::fromUtf8(" novamente.");
        // Giving up does not undo the batch: the caller gets the temporary name, and NumArq stays
        // set.
        if (caixa::MsgBox(texto, caixa::RepetirCancelar, kTituloRemessa) != caixa::Retry) {
            NomeArquivo = temporario;
            return false;
        }
    }
    NomeArquivo = d.nome;
    return true;
}

bool LeLote(db::Connection &c, int numArq, int &sequencialLote)
{
    const db::Rows r = c.query("SELECT SequencialLote FROM " + tabContas(c, "ArqGuiasComRegistro") +
                                   " WHERE NumArqGuiasComRegistro = ?",
                               {numArq});
    // An unknown batch leaves sequencialLote as the caller had it.
    if (r.isEmpty())
        return false;
    sequencialLote = int(r.front().integer("SequencialLote"));
    return true;
}

QVector<DadosFichaComp> GuiasDoLote(db::Connection &c, int numArq)
{
    // NULLS FIRST is spelled out because SQLite and PostgreSQL place nulls at opposite ends by
    // default. The identity at the end settles ties, so the same batch read again gives its slips
    // in the same order.
    const db::Rows rows = c.query("SELECT Tipo, Indice, Num_guia, Data_ref, TipoEnvio, ValorGuia, DataEmissao,"
                                  " DataVencimento, GuiaCodBarras FROM " +
                                      tabContas(c, "GuiasComRegistro") +
                                      " WHERE NumArqGuiasComRegistro = ?"
                                      " ORDER BY Tipo NULLS FIRST, Indice NULLS FIRST, Num_guia NULLS FIRST,"
                                      " Data_ref NULLS FIRST, CodGuiasComRegistro",
                                  {numArq});
    QVector<DadosFichaComp> out;
    out.reserve(rows.size());
    // Cleared once: each clearing reads the clock and the time zone.
    const DadosFichaComp vazia = Limpa_DadosFichaComp();
    // Columns in the order selected. The dates are days: read as written,
    // without a time-zone conversion per row.
    enum { cTipo, cIndice, cNum_guia, cData_ref, cTipoEnvio, cValorGuia, cDataEmissao, cDataVencimento, cGuiaCodBarras };
    for (const db::Row &r : rows) {
        DadosFichaComp g = vazia;
        g.Tipo = int(r.integerAt(cTipo));
        g.Indice = int(r.integerAt(cIndice));
        g.Num_guia = int(r.integerAt(cNum_guia));
        g.Data_ref = r.textAt(cData_ref).trimmed();
        g.TipoEnvio = int(r.integerAt(cTipoEnvio));
        g.ValorGuia = db::Dinheiro::deVariant(r.at(cValorGuia));
        g.DataEmissao = r.wallClockAt(cDataEmissao).date();
        g.DataVencimento = r.wallClockAt(cDataVencimento).date();
        g.GuiaCodBarras = r.textAt(cGuiaCodBarras).trimmed();
        // A slip is not sent as issued after it falls due: issued on 10 May and due on 5 May, it
        // goes with 5 May for both.
        if (g.DataVencimento < g.DataEmissao)
            g.DataEmissao = g.DataVencimento;
        out << g;
    }
    return out;
}

QString PagadorAusente(const DadosFichaComp &g)
{
    // The request is shown as number, month and year: number 42 with a Data_ref of "202403" reads
    // "00042.032024".
    if (g.Tipo == 5)
        return QString::fromUtf8("Nenhum dado encontrado para o requerimento: ") + zeros(g.Num_guia, 5) + "." +
               g.Data_ref.right(2) + g.Data_ref.left(4) + QString::fromUtf8("\nOperação cancelada...");
    return QString::fromUtf8("Nenhuma ligação encontrada!\nOperação cancelada...");
}

namespace {

// The columns of kColunasRua, from where they start in a payer's row.
enum { cRuaCodigo, cRuaTipo, cRuaNome, cRuaCep, cRuaBairro, cRuaMunicipio, cRuaUF };

// Street type, name, ", " and the number when there is one, " - " and the
// complement when there is one.
QString endereco(const db::Row &r, int rua, const QString &numero, const QString &complemento)
{
    // The outer trim removes the blank left over when the type or the name is missing. In full:
    // "RUA DAS FLORES, 12 - APTO 3".
    QString e = (r.textAt(rua + cRuaTipo).trimmed() + " " + r.textAt(rua + cRuaNome).trimmed()).trimmed();
    if (!numero.trimmed().isEmpty())
        e += ", " + numero.trimmed();
    if (!complemento.trimmed().isEmpty())
        e += " - " + complemento.trimmed();
    return e;
}

// The street read from position `rua` of `r`.
void enderecoDaRua(Pagador &p, const db::Row &r, int rua, const QString &numero, const QString &complemento)
{
    // The joins are LEFT, so a payer without a known street still has a row, with nulls here; the
    // address fields are then left as they were.
    if (r.at(rua + cRuaCodigo).isNull())
        return;
    p.vEndereco = endereco(r, rua, numero, complemento);
    // The register's CEP as typed: "37418-000", "37418.000", "SEM CEP", or
    // digits past the eight of a CEP, of which no five and three are the
    // CEP; then neither half goes (the writers send a half only when numeric).
    QString cep;
    for (const QChar ch : r.textAt(rua + cRuaCep))
        if (ch != u'-' && ch != u'.' && !ch.isSpace())
            cep += ch;
    if (cep.size() > 8)
        cep.clear();
    // "37.418-000" has become "37418000" and goes as "37418" and "000". A CEP cleared above gives
    // two empty halves.
    p.vCep1 = cep.left(5);
    p.vCep2 = cep.right(3);
    p.vBairro = r.textAt(rua + cRuaBairro);
    p.vCidade = r.textAt(rua + cRuaMunicipio);
    p.vUF = r.textAt(rua + cRuaUF);
}

// LEFT joins throughout, so a gap in the chain from street to district, locality and municipality
// costs the payer those columns and not the whole row. chave is SQL text pasted into the join, an
// expression over the outer query's columns. The aliases l, b and m are the ones kColunasRua
// reads.
QString ruas(db::Connection &c, const QString &chave)
{
    return " LEFT JOIN " + tabContas(c, "logradouro") + " l ON l.cod_logradouro = " + chave + " LEFT JOIN " +
           tabContas(c, "bairro") + " b ON b.cod_bairro = l.cod_bairro LEFT JOIN " + tabContas(c, "localidade") +
           " lc ON lc.cod_localidade = b.cod_localidade LEFT JOIN " + tabContas(c, "municipio") +
           " m ON m.cod_municipio = lc.cod_municipio";
}

const char *const kColunasRua = "l.cod_logradouro, l.tipo AS tipo_logr, l.nome_logradouro, l.cep, b.nome_bairro,"
                                " m.nome_municipio, m.uf";

// The columns of the two reads below, in their order: a payer is made per
// slip, and a lookup by name per column and slip is most of that.
enum { cUsuLigacao, cUsuNome, cUsuCNPJ, cUsuCIC, cUsuCelular, cUsuNumero, cUsuComplemento, cUsuRua };
// Each of these lists must match its query's SELECT column for column. The street start, cUsuRua
// or cReqRua, stays last, because kColunasRua is appended after the query's own columns.
enum {
    cReqNumero,
    cReqReferencia,
    cReqNome,
    cReqCNPJ,
    cReqCIC,
    cReqCelular,
    cReqCorrespondencia,
    cReqNumCorrespondencia,
    cReqComplCorrespondencia,
    cReqNumServico,
    cReqComplServico,
    cReqRua
};

Pagador doUsuario(const db::Row &r)
{
    Pagador p;
    p.Nome = r.textAt(cUsuNome);
    p.Doc_CNPJ = r.textAt(cUsuCNPJ);
    p.Doc_CIC = r.textAt(cUsuCIC);
    p.telefone_celular = r.textAt(cUsuCelular);
    enderecoDaRua(p, r, cUsuRua, r.textAt(cUsuNumero), r.textAt(cUsuComplemento));
    return p;
}

Pagador doRequerente(const db::Row &r, bool complementoRequerente)
{
    Pagador p;
    p.Nome = r.textAt(cReqNome);
    p.Doc_CNPJ = r.textAt(cReqCNPJ);
    p.Doc_CIC = r.textAt(cReqCIC);
    p.telefone_celular = r.textAt(cReqCelular);
    // The same test as the CASE that picks the street in RequerentesDoLote(). The two must change
    // together, or the number of one address would go with the street of the other.
    const bool correspondencia = r.integerAt(cReqCorrespondencia) > 0;
    const qint64 num = r.integerAt(correspondencia ? cReqNumCorrespondencia : cReqNumServico);
    // A request without a number keeps 0 or nothing there.
    const QString numero = num > 0 ? QString::number(num) : QString();
    const QString complemento = complementoRequerente
                              ? r.textAt(correspondencia ? cReqComplCorrespondencia : cReqComplServico)
                              : QString();
    enderecoDaRua(p, r, cReqRua, numero, complemento);
    return p;
}

} // namespace

// Nothing is read from the database here: the slip's key leads to a row index, and the payer is
// made from that row. No value means that the batch's load found no payer for the slip.
std::optional<Pagador> Pagadores::de(const DadosFichaComp &g) const
{
    if (g.Tipo == 5) {
        // The key matches only with Data_ref trimmed, as GuiasDoLote() leaves it and
        // Busca_Pagadores() stores it.
        const auto i = requerimentos_.constFind({g.Num_guia, g.Data_ref});
        return i == requerimentos_.constEnd() ? std::nullopt
                                              : std::optional(doRequerente(requerentes_[*i], complementoRequerente_));
    }
    const auto i = ligacoes_.constFind(g.Num_guia);
    return i == ligacoes_.constEnd() ? std::nullopt : std::optional(doUsuario(usuarios_[*i]));
}

QString RequerentesDoLote(db::Connection &c)
{
    // From the batch's distinct requests to each by its whole key: EXISTS
    // would walk every request of every year, and SQLite takes only the
    // number of a pair IN a list, reading every year of that number.
    return QString("SELECT r.num_requerimento, r.data_ref_requerimento, r.nome_requerente, r.Doc_CNPJ, r.Doc_CIC,"
                   " r.telefone_celular_requerente, r.end_requerente, r.end_num_requerente, r.end_compl_requerente,"
                   " r.end_num_servico, r.end_compl_servico, ") +
           kColunasRua + " FROM (SELECT DISTINCT g.Num_guia, g.Data_ref FROM " + tabContas(c, "GuiasComRegistro") +
           " g WHERE g.NumArqGuiasComRegistro = ? AND g.Tipo = 5) k CROSS JOIN " + tabReq(c, "requerimento") + " r" +
           ruas(c, "CASE WHEN r.end_requerente > 0 THEN r.end_requerente ELSE r.end_servico END") +
           " WHERE r.num_requerimento = k.Num_guia AND r.data_ref_requerimento = k.Data_ref";
}

// Two queries for the whole batch, however many slips it has, with an index from each key to its
// row's position. The positions hold because the rows are not changed after this.
Pagadores Busca_Pagadores(db::Connection &c, int numArq, bool complementoRequerente)
{
    Pagadores out;
    out.complementoRequerente_ = complementoRequerente;
    const QString fila = tabContas(c, "GuiasComRegistro");
    out.usuarios_ = c.query(QString("SELECT u.cod_ligacao, u.nome, u.Doc_CNPJ, u.Doc_CIC, u.telefone_celular,"
                                    " u.num_imo, u.compl_imo, ") +
                                kColunasRua + " FROM " + tabContas(c, "Usuario") + " u" + ruas(c, "u.end_imo") +
                                " WHERE u.cod_ligacao IN (SELECT Num_guia FROM " + fila +
                                " WHERE NumArqGuiasComRegistro = ? AND Tipo <> 5)",
                            {numArq});
    out.requerentes_ = c.query(RequerentesDoLote(c), {numArq});
    out.ligacoes_.reserve(out.usuarios_.size());
    for (qsizetype i = 0; i < out.usuarios_.size(); ++i)
        out.ligacoes_.insert(out.usuarios_[i].integerAt(cUsuLigacao), i);
    out.requerimentos_.reserve(out.requerentes_.size());
    for (qsizetype i = 0; i < out.requerentes_.size(); ++i) {
        const db::Row &r = out.requerentes_[i];
        out.requerimentos_.insert({r.integerAt(cReqNumero), r.textAt(cReqReferencia).trimmed()}, i);
    }
    return out;
}

QString Centavos(db::Dinheiro valor)
{
    // Rounding to two places first leaves the last two of the four decimals at zero, so the
    // division loses nothing: 10.5 is 105000 ten-thousandths and gives "1050".
    return QString::number(valor.arredondado(2).decimos4() / 100);
}

namespace {

// The separator keeps different slips apart: 1, 23 and 12, 3 would both run together as "123". The
// reference is trimmed here so that the key is the same whether it comes from the table or from a
// slip.
QString chaveImpresso(qint64 tipo, qint64 indice, qint64 numero, const QString &referencia)
{
    return QString::number(tipo) + "|" + QString::number(indice) + "|" + QString::number(numero) + "|" +
           referencia.trimmed();
}

} // namespace

NossoNumerosImpressos Busca_NossoNumerosImpressos(db::Connection &c, int numArq, const DadosCedente &ced)
{
    NossoNumerosImpressos out;
    // For other bank codes the map stays empty, and NossoNumero() then gives the calculated number
    // as it is.
    if (ced.Cod_banco != 33 && ced.Cod_banco != 104)
        return out;
    const QString q = tabContas(c, "GuiasComRegistro");
    QStringList partes;
    db::Binds binds;
    for (const FonteGuia &f : FontesGuia(c, q)) {
        partes << "SELECT " + q + ".Tipo, " + q + ".Indice, " + q + ".Num_guia, " + q + ".Data_ref, s.nossoNumero FROM " +
                      q + " JOIN " + f.tabela + " s ON " + f.chave + " WHERE " + q + ".NumArqGuiasComRegistro = ? AND " +
                      f.tipos + " AND TRIM(COALESCE(s.nossoNumero, '')) <> ''";
        // Each part of the union has its own placeholder, so the batch number is bound once per
        // part.
        binds << numArq;
    }
    for (const db::Row &r : c.query(partes.join(" UNION ALL "), binds))
        out.insert(chaveImpresso(r.integerAt(0), r.integerAt(1), r.integerAt(2), r.textAt(3)), r.textAt(4));
    return out;
}

QString NossoNumero(const DadosFichaComp &g, const DadosCedente &ced, db::Connection &c,
                    const NossoNumerosImpressos &impressos)
{
    // Calculated even when the slip has a printed number, because NossoNumeroEmitido() is given
    // both. A slip missing from the map passes an empty text there.
    const QString calculado = Gera_NossoNumero(g, ced, &c).trimmed();
    if (impressos.isEmpty() || calculado.isEmpty())
        return calculado;
    return NossoNumeroEmitido(calculado, impressos.value(chaveImpresso(g.Tipo, g.Indice, g.Num_guia, g.Data_ref)))
        .trimmed();
}

QString SemSeparadores(const QString &numero)
{
    // Works on a copy, since remove() changes the string in place: "12/345-6" gives "123456".
    // Blanks go only from the ends.
    return QString(numero).remove('/').remove('-').trimmed();
}

} // namespace rq::banco
