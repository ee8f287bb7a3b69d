#pragma once
// What the system parameters window edits, as tables free of widgets: the
// request system's switches in the settings store (one row per key: the list
// that edits it, how a stored value is shown, how a shown text is stored,
// what shows when the key is empty, the audit label), the colour legend of
// the monitoring panel, and the columns of the parameter row (`Controle`)
// with their box and stored forms. Each key keeps its own spelling ("S"/"N",
// "SIM"/"NÃO", "Sim"/"Não"), so the rules live here, not in the window.

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace rq::controle {

// How a stored value selects the list's text.
enum class Leitura {
    Texto,       // a box: as stored
    LetraS,      // "S" the first item, anything else the second
    Sim,         // "SIM" the first item, anything else the second
    NaoOuValor,  // "NÃO", replaced by the stored value (trimmed) when there is one
    Padrao,      // empty counts as the default; the value selects its own item
    Maiuscula,   // as Padrao, the value trimmed and upper-cased first
    SemCaixa,    // as Padrao, matched to the items without regard to case
    Autenticacao,// "False" the first item, anything else the second
    Marca,       // "S" ticked
};

// How the list's text is stored.
enum class Gravacao {
    Literal,      // a box: as typed
    PrimeiraLetra,// the first letter, upper-cased
    Aparado,      // the text, trimmed
    AparadoOuNao, // the text, trimmed; "NÃO" when empty
    Autenticacao, // "False" for the first item, "True" otherwise
    Marca,        // "S" ticked, "N" not
};

struct Chave {
    QString tela;
    int indice = 0;
    QString controle;  // object name of the control that edits it
    QStringList itens; // empty for boxes and the check box
    Leitura leitura;
    Gravacao gravacao;
    QString vazio;     // what the control shows when the key holds nothing
    QString rotulo;    // audit label; empty: not audited
    bool editavel = false; // the operator may also type
    bool contas = false;   // kept under the accounts system's key, not the request system's
};

// Every key the window reads or writes but the legend's (17 to 24).
const QVector<Chave> &chaves();
// The key edited by a control (by object name); throws std::out_of_range.
const Chave &chave(const QString &controle);

// Orders of the window: the early group (only with a parameter row), the
// remote settings (keys 1 to 8), the late group and the save.
const QStringList &grupoInicial();
const QStringList &remotos();
const QStringList &grupoFinal();
const QStringList &ordemGravacao();

// What the control shows for a stored value: the text of the list ("" when
// it selects nothing), the box's text, or "S"/"N" for the check box.
QString exibe(const Chave &k, const QString &armazenado);
// What is stored for the control's text ("S"/"N" for the check box).
QString armazena(const Chave &k, const QString &texto);

// Switch 16 may be "SIM" only while this is the choice of `CmbOS_divide_natureza`.
QString divideNaturezaUmaOS();
// The remote-settings list's choice that enables its boxes.
bool remotoLigado(const QString &textoLista);

// The installation's city belongs to the city variant of switch 28: the
// setting lists city names separated by ";" (compared trimmed, upper-cased).
bool cidadeTemporariaOriginal(const QString &cidade, const QString &lista);
inline const char *kChaveCidades = "CidadesTemporariaOriginal";

// ---- colour legend (keys 17 to 24, read only) ----

struct Cor {
    QString nome;
    QString valor; // colour number as text
};
struct LinhaLegenda {
    int indice;
    QString rotulo;
    QString padrao;
};
const QVector<Cor> &paleta();
const QVector<LinhaLegenda> &legenda();
// A colour number as "&H" and hexadecimal digits or decimal, blue-green-red
// byte order; nothing when it is neither.
std::optional<QColor> corDeTexto(const QString &texto);
// The palette entry whose number is this very text; 0 ("Azul") when none.
int indicePaleta(const QString &texto);

// ---- the parameter row ----

enum class Forma {
    MesAno,  // box "mm/yyyy", stored "yyyymm"; one blank when empty
    Data,    // box "dd/mm/yyyy"; today when empty
    Numero,  // box of digits shown zero-padded to `largura`; 0 when empty
    Texto,   // as typed
    Padrao,  // as typed; `padrao` when empty
    Lista,   // list items to codes
    Nota,    // trimmed; one blank when empty
};

struct Coluna {
    QString coluna;   // column of Controle
    QString controle; // object name of its control
    QString auditoria;// name written into its audit row
    Forma forma;
    int largura = 0;  // digits of a number, characters of a text
    QString padrao;   // Padrao: stored when empty
    QStringList itens;// Lista: the items, in list order
    QStringList codigos; // Lista: code of each item; the last is the code of anything else
    int maximo = 0;   // Numero: the most the column holds (0: no bound)
};

// In the order their audit rows are written.
const QVector<Coluna> &colunas();
const Coluna &coluna(const QString &nome);

// The box's text for a stored value, and the value stored for a box's text.
QString exibeColuna(const Coluna &c, const QVariant &armazenado);
QVariant armazenaColuna(const Coluna &c, const QString &caixa, const QDate &hoje = QDate::currentDate());
// A stored value as an audit row writes it.
QString textoAuditoria(const QVariant &v);
// Stored values compared as the accounts server compares them (trailing blanks aside).
bool mesmoValor(const QVariant &a, const QVariant &b);

// Box checks when a box is left: the month "mm/yyyy" (day 01) or date is valid.
bool mesAnoValido(const QString &caixa);
bool dataValida(const QString &caixa);
// Box text without its mask's separators and blanks: "" means empty.
QString semMascara(const QString &caixa);

// The most a time-out can hold (the column is a small integer).
inline constexpr int kMaxTimeOut = 32767;

} // namespace rq::controle
