#pragma once
// The frame shared by the field re-registration imports: the walk over the
// survey rows of one file and cycle, the layout's per-field update policy,
// the audit row of each applied change and the problem rows of the fields
// not applied.
//
// Each import is a group: a table of the fields it handles (survey column,
// audit label, target columns, how values compare and are written) and its
// never-applied columns. A new import adds a table, not branches here.
//
// Every survey row is applied in one transaction on the accounts
// connection: the register and additional-data rows (re-read for writing
// there), the audit rows and the problem rows commit together, so a failed
// save leaves nothing of its row. Boxes are asked only after the rollback.
//
// Every value written is checked against its column as the schema declares
// it, so both backends refuse alike: a field whose value does not fit is
// left out of its survey row (its audit rows and values with it), with a
// problem row that names it, and the row's other fields are applied.

#include "platform/db/banco.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace rq::recad {

// What an import needs of its caller's progress bar.
class Progresso {
public:
    virtual ~Progresso() = default;
    virtual void defineMax(int max) = 0;
    virtual void defineValor(int valor) = 0;
    virtual int valor() const = 0;
    virtual void defineVisivel(bool visivel) = 0;
    // A field left out because its target column cannot hold the collected
    // value (its problem row says why); the clerk's summary counts them.
    virtual void valorRecusado(qint64 codLigacao, const QString &campo)
    {
        Q_UNUSED(codLigacao);
        Q_UNUSED(campo);
    }
};

// A value its target column cannot hold (too long, out of range, not a
// number), thrown before anything of it is written.
struct ValorNaoCabe {
    QString tabela, coluna, valor, motivo;
};
// Throws ValorNaoCabe when `valor` does not fit the column of the accounts
// table (NULL fits; a table or column the schema does not declare fits).
void ConfereValor(const QString &tabela, const QString &coluna, const QVariant &valor);

enum class Modo { Imediato, SoVazio, Adiado };
// "N" deferred, "B" blank-only, anything else immediate.
Modo ModoDaAtualizacao(const QString &atualizacaoImediata);

inline const QString kProblemaAdiado = QString::fromUtf8("Campo não atualizado imediatamente na importação.");
inline const QString kProblemaSoVazio =
    QString::fromUtf8("Atualizado somente quando campo no banco de dados não possui valor. Valor coletado: ");

// The three-valued compare of a stored and a collected value: a NULL
// collected value is never a change, a NULL stored value differs from any
// other; numbers compare as numbers (SQLite may hand them back as texts).
bool Difere(const QVariant &armazenado, const QVariant &coletado, bool numerico);
// A value as the audit row and the problem texts show it ("" for NULL).
QString TextoDoValor(const QVariant &v, bool numerico);
// Whether a value reads as a number (blanks around it allowed).
bool EhNumero(const QVariant &v);
// Emptiness tests and text forms the field tables share.
bool NuloOuBranco(const QVariant &v);
bool NumeroVazio(const QVariant &v); // NULL or 0
QString Aparada(const QVariant &v);
QVariant PreparaAparada(const QVariant &v);

// The row a field goes to: the register, the additional-data row, or a
// table the field's own rule handles (GPS, inscriptions, a related table).
enum class Alvo { Usuario, Adicional, Proprio };

// How an applied change shows in its audit row.
enum class FormaAuditoria {
    Valor,   // stored value / value written
    Aparada, // both trimmed (the collected one before any cut)
    Coletada // stored value / collected value as collected
};

struct CampoEmCurso;

struct CampoRecad {
    QString coluna;           // survey column, lower case
    QString rotulo;           // audit label, in capitals
    QString colunaUsuario;    // target column in USUARIO (empty: none)
    QString colunaAdicional;  // target column in DADOSADICIONAISUSUARIO (empty: none)
    bool numerico = false;
    // The collected value as compared and written (trimmed, cut...);
    // unchanged when empty.
    std::function<QVariant(const QVariant &)> prepara;
    // The form both values take for the compare only (trimmed, upper-cased...),
    // in USUARIO and in the additional-data row; the audit row and the target
    // get the prepared value.
    std::function<QString(const QVariant &)> forma;
    std::function<QString(const QVariant &)> formaAdicional;
    // Blank-only mode: whether the stored value counts as empty; NULL or a
    // blank text when empty.
    std::function<bool(const QVariant &)> vazio;
    FormaAuditoria auditoria = FormaAuditoria::Valor;
    // Longest text written to USUARIO (0: the whole value).
    int limiteUsuario = 0;
    // A further target table (upper case) that the field's rule handles.
    QString alvoProprio;
    // A field with rules of its own (a check before or after the compare,
    // further rows, a unit of several columns) instead of the plain policy;
    // it may still call the policy's steps through CampoEmCurso.
    std::function<void(CampoEmCurso &)> regra;
};

// A rule for the register only: the additional-data row takes the plain
// policy, and a NULL collected value changes nothing.
std::function<void(CampoEmCurso &)> RegraDoUsuario(void (*regra)(CampoEmCurso &));

// A field of the plain policy: survey column, label, target columns, kind.
CampoRecad CampoSimples(const QString &coluna, const QString &rotulo, const QString &colunaUsuario,
                        const QString &colunaAdicional, bool numerico = false);

struct LinhaEmCurso;

// One field of the survey row being applied, as a field's own rules see it.
struct CampoEmCurso {
    db::Connection &c;
    const db::Row &levantamento;
    const db::Row &usuario; // the register row as re-read for writing
    const CampoRecad &campo;
    qint64 codLigacao;
    int numArq, anoArq, ciclo;
    int codCampo; // the layout row's Indice
    Modo modo;
    Alvo alvo;
    QString colunaAlvo;
    QVariant coletado; // as the survey row holds it
    LinhaEmCurso &linha;
    // The layout row as written there.
    QString tabelaRelacionada, tipoDados, tituloCampo;
    QDate dataLevantamento; // the survey date of a dated import

    // A column of the target row as stored, or as set earlier in this
    // survey row.
    QVariant armazenado(const QString &coluna) const;
    QVariant armazenado() const { return armazenado(colunaAlvo); }
    // A problem row under the layout row's Indice, or under a fixed field
    // code.
    void problema(const QString &descricao, int codigo = -1) const;
    // The "428" audit row of a change of this field.
    void audita(const QString &antigo, const QString &novo, const QString &rotulo = {}) const;
    // Sets a column of the target row, saved with the survey row.
    void define(const QString &coluna, const QVariant &valor);
    // Sets a column of the connection's rows in another table, saved with
    // the survey row; names from the catalogue or a fixed list only.
    void defineEm(const QString &tabela, const QString &coluna, const QVariant &valor);
    // The whole policy: compare, blank-only test, audit, value.
    void politica();
    // The policy once a change was found: the blank-only test (`vazio`: the
    // stored value counts as empty), then audit and value. False when the
    // blank-only problem row was written instead.
    bool aplica(bool vazio, const QString &antigo, const QString &novo, const QVariant &valor);
    // Whether a unit of several columns was applied in this survey row.
    bool &aplicada(const QString &unidade);
    // The blank-only problem row with the collected value as collected.
    void problemaSoVazio() const;
    // Runs one field's steps; a value that does not fit its column undoes
    // what they set and audited, and leaves the field's problem row instead.
    void protegido(const std::function<void()> &passos);
};

struct GrupoRecad {
    QVector<CampoRecad> campos;
    // Columns never applied whatever the layout says (lower case), beside
    // the list every import shares.
    QStringList nuncaAplicadas;
    // A missing additional-data row is created (and saved with the row).
    bool criaAdicional = false;
    // A column of no field of the table (and not never-applied): its rule,
    // run with Alvo::Proprio; nothing when empty.
    std::function<void(CampoEmCurso &)> semCampo;
};

// The columns every layout-driven import leaves alone.
const QStringList &NuncaAplicadasComuns();

// Writes or rewrites the problem row of (file, year, cycle, connection,
// field): one statement, so reruns, two imports and two workstations leave
// one row; the observation of an existing row is kept.
void Grava_RecadProblema(db::Connection &c, int numArq, int anoArq, int ciclo, qint64 codLigacao, int codCampo,
                         const QString &descricao, const QString &observacao = {});

// True when the tariff annex has a row of that type, category and sub-category.
bool Existe_SubCategAnexo(db::Connection &c, const QString &categ, int subCateg, const QString &tipo);

// A field of one group by its survey column (lower case); later imports
// reuse the fields whose rules they share.
const CampoRecad &CampoDoGrupo(const GrupoRecad &g, const QString &coluna);

// Rules several imports share.
// The collected street must be in LOGRADOURO; otherwise its problem row.
bool LogradouroExiste(CampoEmCurso &f);

// The five categories of economies and sub-categories, in the survey's order.
struct CategoriaRecad {
    const char *coluna, *usuario, *rotulo, *letra, *nome;
};
const QVector<CategoriaRecad> &CategoriasRecad();
const CategoriaRecad &CategoriaDaColuna(const QString &coluna);
// A changed sub-category must be in the tariff annex for the register's
// metering kind; otherwise its problem row, naming the category `palavra`.
bool SubCategoriaNoAnexo(CampoEmCurso &f, const QString &palavra);

// A map position: zone, route, sector, block, sequence.
struct PosicaoMapa {
    QVariant zona, rota, setor, quadra, sequencia;
    // zone-route-sector-block-sequence, the zone trimmed or as it is.
    QString texto(bool aparaZona) const;
    bool nula() const;
};
PosicaoMapa PosicaoDe(const std::function<QVariant(const QString &)> &valor);
// Zones trimmed and upper-cased, the rest as numbers; NULL collected parts
// change nothing.
bool PosicaoDifere(const PosicaoMapa &guardada, const PosicaoMapa &coletada);
// The reading route of the position must exist; otherwise its problem row.
bool RotaDeLeituraExiste(CampoEmCurso &f, const PosicaoMapa &p);
// The position with its sequence resolved: another connection at the
// position moves it to the first free number at most 40 above.
PosicaoMapa PosicaoResolvida(CampoEmCurso &f, const PosicaoMapa &p);
// Whether a stored position differs from the collected one once resolved:
// a position stored at its resolved sequence (by an earlier run) is no
// change, so a rerun applies and audits nothing.
bool PosicaoMudou(const PosicaoMapa &guardada, const PosicaoMapa &coletada, const PosicaoMapa &resolvida);
// Whether the connection's pending change already holds the resolved
// position (a rerun then has nothing to apply).
bool PosicaoPendente(CampoEmCurso &f, const PosicaoMapa &resolvida);
// The register keeps its position; the change waits in Alt_Mapa_Cadastral.
void GravaAltMapa(CampoEmCurso &f, const PosicaoMapa &p, const QVariant &sequencia);

// The position row (DADOSADICIONAISUSUARIO16) from the survey row's two
// coordinates, trimmed: added, or the differing ones rewritten; each
// coordinate written is audited.
void CriaLinhaGps(CampoEmCurso &f);
void AtualizaLinhaGps(CampoEmCurso &f, const db::Row &linha);
// The connection's only cadastral inscription takes the collected value;
// several: problem row 46. `nuloDifere`: a NULL stored one is a change.
void AtualizaInscricaoUnica(CampoEmCurso &f, bool nuloDifere);

// One survey row of an import that applies a fixed list of fields, without
// layout or modes: the register row and the additional-data row as re-read
// for writing, saved at the end of the row. Each field runs as a
// CampoEmCurso in immediate mode with a fixed problem code.
class LinhaFixa {
public:
    LinhaFixa(db::Connection &c, const db::Row &levantamento, LinhaEmCurso &linha, const QDate &data);
    db::Connection &c;
    const db::Row &levantamento;
    const qint64 codLigacao;
    const int numArq, anoArq, ciclo; // the survey row's own
    bool temAdicional() const;
    // Adds the connection's additional-data row under these request fields.
    void criaAdicional(const QVariant &numRequerimento, const QVariant &dataRef);
    CampoEmCurso campo(const CampoRecad &def, Alvo alvo, int codigo = 0) const;
    // The field's own rule, or the plain policy.
    void aplica(const CampoRecad &def, Alvo alvo, int codigo = 0) const;

private:
    LinhaEmCurso &linha_;
    QDate data_;
};

// Applies the detail rows of a survey file (of one cycle, or of every cycle
// when none is given) with `aplica`, in cycle and connection order, one
// transaction per row as ImportaRecad does; connections without register
// row are passed over.
bool ImportaRecadSemLayout(db::Connection &c, int numArq, int anoArq, std::optional<int> ciclo,
                           const QDate &dataLevantamento, Progresso *progresso,
                           const std::function<void(LinhaFixa &)> &aplica);

// The installation switch of the reduced survey (settings store, tela
// "INSTALACAO" 1, "S" on): fields of the full survey only are left alone.
bool RecadCamposReduzidos();

// Applies the detail rows of a survey file and cycle under the layout, in
// connection order. A failed survey row is rolled back, then the error
// translator is asked: Retry runs that row again, any other answer ends the
// import, keeping the rows committed before. False when it ended so.
bool ImportaRecad(db::Connection &c, const GrupoRecad &grupo, int numArq, int anoArq, int ciclo,
                  Progresso *progresso, const QDate &dataLevantamento = {});

// The address and category group: street, house number, complement, service
// type, economies and sub-categories per category, and the map position
// (one unit of five columns, written to Alt_Mapa_Cadastral for the register).
const GrupoRecad &GrupoEnderecoCategoria();
bool ImportaRecad_EnderecoCategoria(db::Connection &c, int numArq, int anoArq, int ciclo, Progresso *progresso);

// The survey columns of a group, lower case (the never-applied lists of the
// later imports name the groups before them).
QStringList ColunasDoGrupo(const GrupoRecad &g);

// The customer's situation, the meter, its reading, documents, inscriptions
// and GPS position. The survey date decides whether a changed meter number
// may replace the register's one.
const GrupoRecad &GrupoSituacaoHidrometro();
bool ImportaRecad_SituacaoHidrometro(db::Connection &c, int numArq, int anoArq, int ciclo,
                                     const QDate &dataLevantamento, Progresso *progresso);

// Phones, e-mail, resident type, areas and the property's equipment; texts
// trimmed, numbers as they are (0 counts as empty).
const GrupoRecad &GrupoContatoImovel();
bool ImportaRecad_ContatoImovel(db::Connection &c, int numArq, int anoArq, int ciclo, Progresso *progresso);

// Owner documents, the customer's name and further equipment; a column no
// import handles goes to the table its layout row names, once that table
// and column are found in the catalogue.
const GrupoRecad &GrupoDocProprietario();
bool ImportaRecad_DocProprietario(db::Connection &c, int numArq, int anoArq, int ciclo, Progresso *progresso);

// The fixed list of 43 additional-data, contact, document and sub-category
// fields, for every cycle of the file; no layout.
bool ImportaRecad_DadosAdicionais(db::Connection &c, int numArq, int anoArq, Progresso *progresso);

// The fixed list of address, map, situation, meter, reading and name
// fields; the survey date decides whether a changed meter number may
// replace the register's one.
bool ImportaRecad_LigacaoHidrometro(db::Connection &c, int numArq, int anoArq, int ciclo,
                                    const QDate &dataLevantamento, Progresso *progresso);

} // namespace rq::recad
