/*
 * Applies the detail rows of a survey file to the register, one transaction per row. ImportaRecad
 * and ImportaRecadSemLayout both go through percorre, which finds the rows and commits or rolls
 * back each one. Within a row, releLinha re-reads the targets, the fields collect their changes in
 * a LinhaEmCurso, and gravaLinha writes them at the end. A field runs as a CampoEmCurso inside
 * protegido and reads stored values through armazenado, so it sees what earlier fields of the row
 * have set. Problem rows and a new additional-data row do not wait: they are written at once,
 * inside the same transaction.
 */
#include "registers/recad/importacao.h"

#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "platform/db/reserva.h"
#include "schema/valor_coluna.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>

namespace rq::recad {

// The columns to set on one target row, in the order applied.
struct Alteracoes {
    // Parallel to valores: entry i of one belongs to entry i of the other, because grava turns
    // them into a SET list and its positional binds.
    QStringList colunas;
    db::Binds valores;
    // A column set again under the same spelling keeps its place and takes the later value, so the
    // UPDATE names it once.
    void define(const QString &coluna, const QVariant &valor)
    {
        const int i = int(colunas.indexOf(coluna));
        if (i >= 0) {
            valores[i] = valor;
            return;
        }
        colunas << coluna;
        valores << valor;
    }
    // Null means the column was not set here, while a pointer to a null QVariant means it is about
    // to be set to NULL. The pointer leads into valores, so it must not be kept across a define.
    const QVariant *pendente(const QString &coluna) const
    {
        for (int i = 0; i < colunas.size(); ++i)
            if (colunas.at(i).compare(coluna, Qt::CaseInsensitive) == 0)
                return &valores.at(i);
        return nullptr;
    }
};

namespace {

struct LinhaLayout {
    int indice = 0;
    Modo modo = Modo::Imediato;
    QString tabela; // upper case
    bool emUso = false;
    QString tabelaRelacionada, tipoDados, tituloCampo; // as written
};

// Read once per run: the layout does not change while an import walks.
QHash<QString, LinhaLayout> leLayout(db::Connection &c)
{
    QHash<QString, LinhaLayout> layout;
    for (const db::Row &r : c.query("SELECT Indice, Campo, AtualizacaoImediata, TabelaRelacionada, Utilizacao, "
                                    "TipoDados, TituloCampo "
                                    "FROM " + tabContas(c, "RECAD_DADOS_LAYOUT") + " ORDER BY Indice")) {
        const QString campo = r.text("Campo").trimmed().toLower();
        // When two layout rows name the same column, the one with the lowest Indice wins, thanks
        // to the ORDER BY.
        if (layout.contains(campo))
            continue;
        // The related table is kept twice: in upper case to choose the target in aplicaLinha, and
        // as written for the field rules.
        layout.insert(campo, {int(r.integer("Indice")), ModoDaAtualizacao(r.text("AtualizacaoImediata")),
                              r.text("TabelaRelacionada").trimmed().toUpper(), r.text("Utilizacao") == "S",
                              r.text("TabelaRelacionada"), r.text("TipoDados"), r.text("TituloCampo")});
    }
    return layout;
}


// Adds the connection's additional-data row; the row as read back.
std::optional<db::Row> criaAdicional(db::Connection &c, qint64 cod, const QVariant &numRequerimento,
                                     const QVariant &dataRef)
{
    // Inserted at once rather than held back like the other changes, because the fields that
    // follow compare with this row and need its columns. It goes with the rollback if the survey
    // row fails.
    const QString tabela = tabContas(c, "DADOSADICIONAISUSUARIO");
    c.exec("INSERT INTO " + tabela + " (cod_ligacao, num_requerimento, data_ref_requerimento) VALUES (?, ?, ?)",
           {cod, numRequerimento, dataRef});
    // Read back so that the columns the INSERT does not name are present too, with whatever the
    // database put in them.
    const db::Rows criada = c.query("SELECT * FROM " + tabela + " WHERE cod_ligacao = ?", {cod});
    return criada.isEmpty() ? std::nullopt : std::optional<db::Row>(criada.first());
}

db::Rows releParaGravar(db::Connection &c, const QString &tabela, qint64 cod)
{
    return db::Reserva::releParaGravar(c, tabela, "cod_ligacao = ?", {cod}, ConexaoContas().ownDb());
}

// Where a survey row sits, as the clerk is told: the file, its cycle and
// the connection the row is about.
QString ondeNoArquivo(const db::Row &lev)
{
    return QString::fromUtf8("Arquivo de recadastramento %1/%2, ciclo %3, ligação %4")
        .arg(lev.text("num_arq"), lev.text("ano_arq"), lev.text("ciclo"), lev.text("cod_ligacao"));
}

// A column a field needs and its row lacks; the driver's own text would
// reach the clerk otherwise.
[[noreturn]] void faltaColuna(const db::Row &lev, const QString &coluna, const QString &tabela)
{
    // The kind is Other, not Column, so comColunas lets this error through instead of wrapping its
    // message a second time.
    throw db::Error(db::ErrorKind::Other,
                    ondeNoArquivo(lev) + QString::fromUtf8(": era esperada a coluna %1%2, que não existe.")
                                             .arg(coluna, tabela.isEmpty() ? QString() : " na tabela " + tabela));
}

// A rule reading a column its row does not have gets the row's message.
void comColunas(const db::Row &lev, const std::function<void()> &passo)
{
    try {
        passo();
    } catch (const db::Error &e) {
        if (e.kind() != db::ErrorKind::Column)
            throw;
        faltaColuna(lev, e.column(), {});
    }
}

// The walk every import shares: the detail rows, the progress bar, and one
// transaction per survey row, rolled back before the translator's box;
// Retry runs that row again, any other answer ends the walk (false).
// `prepara` runs once the rows are found.
bool percorre(db::Connection &c, int numArq, int anoArq, std::optional<int> ciclo, Progresso *progresso,
              const std::function<void()> &prepara, const std::function<void(const db::Row &)> &aplica)
{
    Protecao p;
    db::Rows linhas;
    if (!p([&] {
            linhas = ciclo ? c.query("SELECT * FROM " + tabContas(c, "RECAD_DADOS") +
                                         " WHERE num_arq = ? AND ano_arq = ? AND ciclo = ? AND tipo_reg = 2 "
                                         "ORDER BY cod_ligacao",
                                     {numArq, anoArq, *ciclo})
                           : c.query("SELECT * FROM " + tabContas(c, "RECAD_DADOS") +
                                         " WHERE num_arq = ? AND ano_arq = ? AND tipo_reg = 2 "
                                         "ORDER BY ciclo, cod_ligacao",
                                     {numArq, anoArq});
        }))
        return false;
    // A file without detail rows is a success: prepara does not run and the progress bar is left
    // untouched.
    if (linhas.isEmpty())
        return true;
    // Must come before the loop: ImportaRecad fills its layout here, and with an empty layout
    // every column would be skipped.
    if (prepara && !p(prepara))
        return false;
    if (progresso) {
        progresso->defineValor(0);
        progresso->defineVisivel(true);
        progresso->defineMax(int(linhas.size()));
    }
    for (const db::Row &lev : linhas) {
        // The transaction lives inside the step: it is rolled back before
        // the translator's box shows.
        Protecao linha;
        // A retry runs this whole step again with a new transaction, and the imports here build a
        // new LinhaEmCurso inside aplica, so no pending change of the failed attempt is carried
        // over.
        if (!linha([&] {
                db::Transaction t(c);
                comColunas(lev, [&] { aplica(lev); });
                t.commit();
            }))
            return false;
        // Pending events run here, after the commit, so that no handler runs while a row's
        // transaction is open.
        QCoreApplication::processEvents();
        if (progresso)
            progresso->defineValor(progresso->valor() + 1);
    }
    return true;
}

// Takes the changes by value because the key is appended to the binds. Columns A and B with values
// 1 and 2 for connection 77 give "SET A = ?, B = ? WHERE cod_ligacao = ?" with binds 1, 2, 77.
void grava(db::Connection &c, const QString &tabela, qint64 codLigacao, Alteracoes a)
{
    // An UPDATE with an empty SET list would not be valid SQL.
    if (a.colunas.isEmpty())
        return;
    QStringList sets;
    for (const QString &col : a.colunas)
        sets << col + " = ?";
    a.valores << codLigacao;
    c.exec("UPDATE " + tabContas(c, tabela) + " SET " + sets.join(", ") + " WHERE cod_ligacao = ?", a.valores);
}

} // namespace

// The survey row being applied: its target rows as re-read for writing, the
// columns to set on each, the audit rows of the changes, and the units
// already applied. Audit rows wait with the values they record, so a field
// left out takes its audit rows with it.
struct LinhaEmCurso {
    // Stays as it was read: changes go to mudaUsuario only, and armazenado puts the two together.
    db::Row usuario;
    std::optional<db::Row> adicional;
    Alteracoes mudaUsuario, mudaAdicional;
    QHash<QString, Alteracoes> mudaOutras; // by table
    // Units of several columns, by name; a name not present reads as not applied.
    QHash<QString, bool> unidades;
    struct Auditoria {
        QString rotulo, antigo, novo;
    };
    QVector<Auditoria> auditorias;
    // Taken once, when the row is re-read, so all the audit rows of one survey row carry the same
    // time.
    QString agora;
    Progresso *progresso = nullptr;
};

// Leaves regra, prepara, forma and vazio empty, so politica takes the collected value unchanged,
// compares it through Difere and counts NULL or blank as empty.
CampoRecad CampoSimples(const QString &coluna, const QString &rotulo, const QString &colunaUsuario,
                        const QString &colunaAdicional, bool numerico)
{
    CampoRecad c;
    c.coluna = coluna;
    c.rotulo = rotulo;
    c.colunaUsuario = colunaUsuario;
    c.colunaAdicional = colunaAdicional;
    c.numerico = numerico;
    return c;
}

std::function<void(CampoEmCurso &)> RegraDoUsuario(void (*regra)(CampoEmCurso &))
{
    return [regra](CampoEmCurso &f) {
        // Only Alvo::Adicional is set apart: a field with Alvo::Proprio reaches the rule just as
        // one with Alvo::Usuario does.
        if (f.alvo == Alvo::Adicional)
            f.politica();
        else if (!f.coletado.isNull())
            regra(f);
    };
}

// The pending value comes before the stored one. If the row holds "A" and an earlier field set
// "B", a collected "B" is no change and gets no second audit row. Outside Alvo::Usuario the
// additional-data row must exist, unless the column is already pending.
QVariant CampoEmCurso::armazenado(const QString &coluna) const
{
    const bool usuario = alvo == Alvo::Usuario;
    if (const QVariant *v = (usuario ? linha.mudaUsuario : linha.mudaAdicional).pendente(coluna))
        return *v;
    return usuario ? linha.usuario.value(coluna) : linha.adicional->value(coluna);
}

// Written straight to the database, so protegido does not take it back. A second problem under the
// same code replaces the text of the first.
void CampoEmCurso::problema(const QString &descricao, int codigo) const
{
    Grava_RecadProblema(c, numArq, anoArq, ciclo, codLigacao, codigo < 0 ? codCampo : codigo, descricao);
}

// Only queued here; gravaLinha writes it. New entries go at the end, which lets protegido drop a
// field's entries by cutting the list to its earlier size.
void CampoEmCurso::audita(const QString &antigo, const QString &novo, const QString &rotulo) const
{
    linha.auditorias.append({rotulo.isEmpty() ? campo.rotulo : rotulo, antigo, novo});
}

// The check comes before anything is stored, so a refused value leaves the pending list as it was.
// Any target other than Alvo::Usuario, Alvo::Proprio included, sets the additional-data row.
void CampoEmCurso::define(const QString &coluna, const QVariant &valor)
{
    const bool usuario = alvo == Alvo::Usuario;
    ConfereValor(usuario ? "USUARIO" : "DADOSADICIONAISUSUARIO", coluna, valor);
    (usuario ? linha.mudaUsuario : linha.mudaAdicional).define(coluna, valor);
}

// Changes are grouped under the table name exactly as given, and each group becomes one UPDATE by
// cod_ligacao, so the table must have that column.
void CampoEmCurso::defineEm(const QString &tabela, const QString &coluna, const QVariant &valor)
{
    ConfereValor(tabela, coluna, valor);
    linha.mudaOutras[tabela].define(coluna, valor);
}

// Copies the pending changes first and puts them back if a value does not fit. Only ValorNaoCabe
// is caught: a database error passes through and rolls back the whole survey row. Fields set
// before this one keep their changes.
void CampoEmCurso::protegido(const std::function<void()> &passos)
{
    const Alteracoes usuario = linha.mudaUsuario, adicional = linha.mudaAdicional;
    const QHash<QString, Alteracoes> outras = linha.mudaOutras;
    const QHash<QString, bool> unidades = linha.unidades;
    const qsizetype auditorias = linha.auditorias.size();
    try {
        passos();
    } catch (const ValorNaoCabe &e) {
        linha.mudaUsuario = usuario;
        linha.mudaAdicional = adicional;
        linha.mudaOutras = outras;
        linha.unidades = unidades;
        linha.auditorias.resize(auditorias);
        // The whole value would make the problem row as long as the fault.
        const QString valor = e.valor.size() > 60 ? e.valor.left(60) + "..." : e.valor;
        // Stored under the field's own code, so it replaces a problem text the undone steps may
        // have left there. A collected value of 75 characters shows as its first 60 and three
        // dots.
        problema(QString::fromUtf8("Campo %1 não atualizado: o valor coletado '%2' não cabe em %3.%4 (%5).")
                     .arg(campo.coluna, valor, e.tabela, e.coluna, e.motivo));
        if (linha.progresso)
            linha.progresso->valorRecusado(codLigacao, campo.coluna);
    }
}

void CampoEmCurso::problemaSoVazio() const
{
    problema(kProblemaSoVazio + TextoDoValor(coletado, campo.numerico));
}

// The audit entry is queued before define, which may throw, so this must run inside protegido for
// a refused value to lose its audit entry as well.
bool CampoEmCurso::aplica(bool vazio, const QString &antigo, const QString &novo, const QVariant &valor)
{
    if (modo == Modo::SoVazio && !vazio) {
        problemaSoVazio();
        return false;
    }
    audita(antigo, novo);
    define(colunaAlvo, valor);
    return true;
}

// Returns a reference so that a rule can both test and set the mark; the first request creates it
// as false. Do not hold it across another call, since an insertion may move the entries. A refused
// value restores the marks, so a later column of the unit can try again.
bool &CampoEmCurso::aplicada(const QString &unidade)
{
    return linha.unidades[unidade];
}

// A collected text that is not a number leaves a numeric field unchanged, with neither audit nor
// problem row.
void CampoEmCurso::politica()
{
    // A number column never takes a text that is not a number.
    if (campo.numerico && !coletado.isNull() && !EhNumero(coletado))
        return;
    // Preparation comes before the cut. With a limit of 5, "ABCDEFG" becomes "ABCDE", which equals
    // the "ABCDE" an earlier run stored.
    QVariant valor = campo.prepara && !coletado.isNull() ? campo.prepara(coletado) : coletado;
    // Compared as it would be stored, so a rerun finds a cut value equal.
    if (alvo == Alvo::Usuario && campo.limiteUsuario > 0 && !valor.isNull())
        valor = valor.toString().left(campo.limiteUsuario);
    const QVariant guardado = armazenado();
    const auto &forma = alvo == Alvo::Usuario ? campo.forma : campo.formaAdicional;
    // The compare form is used only when both values are present. A NULL on either side goes to
    // Difere, which ignores a NULL collected value and counts a NULL stored one as a change.
    const bool difere = forma && !guardado.isNull() && !valor.isNull() ? forma(guardado) != forma(valor)
                                                                       : Difere(guardado, valor, campo.numerico);
    if (!difere)
        return;
    QString antigo = TextoDoValor(guardado, campo.numerico), novo = TextoDoValor(valor, campo.numerico);
    // With a limit of 5, no prepara and " ABCDEFG " collected, " ABCD" is written. The audit row
    // then shows " ABCD" for Valor, "ABCDEFG" for Aparada and " ABCDEFG " for Coletada.
    if (campo.auditoria == FormaAuditoria::Aparada) {
        antigo = antigo.trimmed();
        novo = TextoDoValor(coletado, campo.numerico).trimmed();
    } else if (campo.auditoria == FormaAuditoria::Coletada) {
        novo = TextoDoValor(coletado, campo.numerico);
    }
    aplica(campo.vazio ? campo.vazio(guardado) : NuloOuBranco(guardado), antigo, novo, valor);
}

namespace {

// The audit rows, then the register row, the additional-data row and the
// others.
void gravaLinha(db::Connection &c, qint64 cod, const LinhaEmCurso &linha)
{
    for (const LinhaEmCurso::Auditoria &a : linha.auditorias)
        Grava_AuditoriaEm(c, QString::number(cod), "428", a.rotulo, a.antigo, a.novo, linha.agora, "RECADASTRAMENTO",
                          "0", "N", operadorAuditoria(), estado().NomeExecutavel, estado().JanelaAtiva);
    grava(c, "USUARIO", cod, linha.mudaUsuario);
    grava(c, "DADOSADICIONAISUSUARIO", cod, linha.mudaAdicional);
    // QHash has no fixed order, so the updates of these tables must not depend on one another.
    for (auto o = linha.mudaOutras.cbegin(); o != linha.mudaOutras.cend(); ++o)
        grava(c, o.key(), cod, o.value());
}

// The connection's register row and additional-data row (when it has one)
// re-read for writing; false without register row.
bool releLinha(db::Connection &c, qint64 cod, LinhaEmCurso &linha)
{
    const db::Rows usuarios = releParaGravar(c, "USUARIO", cod);
    // Without a register row nothing is applied: the caller returns, the transaction commits and
    // the walk goes on to the next row.
    if (usuarios.isEmpty())
        return false;
    linha.usuario = usuarios.first();
    const db::Rows adicional = releParaGravar(c, "DADOSADICIONAISUSUARIO", cod);
    if (!adicional.isEmpty())
        linha.adicional = adicional.first();
    linha.agora = QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss");
    return true;
}

// One survey row, inside the caller's transaction.
void aplicaLinha(db::Connection &c, const GrupoRecad &g, const QHash<QString, LinhaLayout> &layout,
                 const db::Row &lev, int numArq, int anoArq, int ciclo, const QDate &data, Progresso *progresso)
{
    const qint64 cod = lev.integer("cod_ligacao");
    LinhaEmCurso linha;
    linha.progresso = progresso;
    if (!releLinha(c, cod, linha))
        return;
    // Has to happen before the columns are walked, because a field aimed at the additional-data
    // row is skipped while there is none.
    if (!linha.adicional && g.criaAdicional)
        linha.adicional = criaAdicional(c, cod, 0, "0");

    const QStringList &comuns = NuncaAplicadasComuns();
    const QStringList nomes = lev.names();
    // Fields run in the column order of the survey row, not in the order of the layout or of the
    // group's table. This matters to rules that read what an earlier field set.
    for (int i = 0; i < nomes.size(); ++i) {
        const QString coluna = nomes.at(i).toLower();
        const auto l = layout.constFind(coluna);
        if (l == layout.cend() || comuns.contains(coluna) || g.nuncaAplicadas.contains(coluna) || !l->emUso)
            continue;
        // Tested before the group's field is looked up, so a deferred column gets its problem row
        // even when the group has no field for it.
        if (l->modo == Modo::Adiado) {
            Grava_RecadProblema(c, numArq, anoArq, ciclo, cod, l->indice, kProblemaAdiado);
            continue;
        }
        const auto campo = std::find_if(g.campos.cbegin(), g.campos.cend(),
                                        [&](const CampoRecad &f) { return f.coluna == coluna; });
        // Lives in the loop body because CampoEmCurso keeps a reference to its field, which has to
        // last until the rule has run.
        CampoRecad avulso; // a column of no field, for the group's own rule
        avulso.coluna = coluna;
        avulso.rotulo = l->tituloCampo;
        const CampoRecad *def = campo == g.campos.cend() ? nullptr : &*campo;
        Alvo alvo = Alvo::Proprio;
        QString colunaAlvo;
        // The layout's table chooses the target. The field's own table is tested first, then the
        // register, then the additional-data row if there is one; a column with any other table is
        // skipped.
        if (!def) {
            if (!g.semCampo)
                continue;
        } else if (!def->alvoProprio.isEmpty() && l->tabela == def->alvoProprio) {
            alvo = Alvo::Proprio;
        } else if (l->tabela == "USUARIO") {
            alvo = Alvo::Usuario;
            colunaAlvo = def->colunaUsuario;
        } else if (l->tabela == "DADOSADICIONAISUSUARIO" && linha.adicional) {
            alvo = Alvo::Adicional;
            colunaAlvo = def->colunaAdicional;
        } else {
            continue;
        }
        if (alvo != Alvo::Proprio) {
            // A field with no column in the chosen table is skipped, even when it has a rule of
            // its own.
            if (colunaAlvo.isEmpty())
                continue;
            // Thrown outside protegido, so a missing target column fails the whole survey row
            // rather than just this field.
            if (!(alvo == Alvo::Usuario ? linha.usuario : *linha.adicional).has(colunaAlvo))
                faltaColuna(lev, colunaAlvo, alvo == Alvo::Usuario ? "USUARIO" : "DADOSADICIONAISUSUARIO");
        }

        // The values follow the order in which CampoEmCurso declares its members. A new member
        // there needs its place here and in LinhaFixa::campo.
        CampoEmCurso f{c, lev, linha.usuario, def ? *def : avulso, cod, numArq, anoArq, ciclo, l->indice, l->modo,
                       alvo, colunaAlvo, lev.at(i), linha, l->tabelaRelacionada, l->tipoDados, l->tituloCampo, data};
        f.protegido([&] {
            if (!def)
                g.semCampo(f);
            else if (def->regra)
                def->regra(f);
            else
                f.politica();
        });
    }
    gravaLinha(c, cod, linha);
}

} // namespace

Modo ModoDaAtualizacao(const QString &atualizacaoImediata)
{
    const QString m = atualizacaoImediata.trimmed().toUpper();
    if (m == "N")
        return Modo::Adiado;
    if (m == "B")
        return Modo::SoVazio;
    return Modo::Imediato;
}

bool Difere(const QVariant &armazenado, const QVariant &coletado, bool numerico)
{
    // Tested first, so NULL against NULL is no change.
    if (coletado.isNull())
        return false;
    if (armazenado.isNull())
        return true;
    // As numbers, "10.0" and "10" are equal; as texts they would differ. If either side does not
    // parse, the texts decide.
    if (numerico) {
        bool okA = false, okC = false;
        const double a = armazenado.toString().trimmed().toDouble(&okA);
        const double b = coletado.toString().trimmed().toDouble(&okC);
        if (okA && okC)
            return a != b;
    }
    return armazenado.toString() != coletado.toString();
}

bool NuloOuBranco(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

bool NumeroVazio(const QVariant &v)
{
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    // "0.00" counts as empty. A blank text that is not NULL does not, because it does not parse.
    return v.isNull() || (ok && d == 0);
}

QString Aparada(const QVariant &v)
{
    return v.toString().trimmed();
}

// NULL stays NULL rather than becoming an empty text: Difere ignores a NULL collected value but
// would take "" as a change to any stored text.
QVariant PreparaAparada(const QVariant &v)
{
    return v.isNull() ? v : QVariant(v.toString().trimmed());
}

bool EhNumero(const QVariant &v)
{
    bool ok = false;
    v.toString().trimmed().toDouble(&ok);
    return ok;
}

QString TextoDoValor(const QVariant &v, bool numerico)
{
    if (v.isNull())
        return {};
    if (numerico) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // Drops the fraction of a whole number: "12.0" shows as "12", while "12.5" stays as it is.
        if (ok && d == double(qint64(d)))
            return QString::number(qint64(d));
    }
    return v.toString();
}

const QStringList &NuncaAplicadasComuns()
{
    // Names must be in lower case, since aplicaLinha looks them up by the lower-cased survey
    // column.
    static const QStringList lista{"num_arq",       "ano_arq",      "ciclo",     "tipo_reg",
                                   "cod_ligacao",   "dv_ligacao",   "identif",   "tipo_operacao",
                                   "flag_prop",     "obs_impedimento", "nome_informante", "capturou_foto",
                                   "bairro"};
    return lista;
}

void Grava_RecadProblema(db::Connection &c, int numArq, int anoArq, int ciclo, qint64 codLigacao, int codCampo,
                         const QString &descricao, const QString &observacao)
{
    // ON CONFLICT needs a unique key over exactly these five columns. The update leaves observacao
    // out, so that of the first insert stays.
    c.exec("INSERT INTO " + tabContas(c, "RECAD_DADOS_PROBL") + " (num_arq, ano_arq, ciclo, cod_ligacao, cod_campo, descricao, observacao) "
           "VALUES (?, ?, ?, ?, ?, ?, ?) "
           "ON CONFLICT (num_arq, ano_arq, ciclo, cod_ligacao, cod_campo) DO UPDATE SET descricao = excluded.descricao",
           {numArq, anoArq, ciclo, codLigacao, codCampo, descricao, observacao});
}

void ConfereValor(const QString &tabela, const QString &coluna, const QVariant &valor)
{
    if (valor.isNull())
        return;
    // A whole number read back as floating point is checked as written.
    const bool inteiro = valor.typeId() == QMetaType::Double && valor.toDouble() == double(qint64(valor.toDouble()));
    const QString texto = inteiro ? QString::number(qint64(valor.toDouble())) : valor.toString();
    const QString motivo = schema::ForaDaColuna(schema::Banco::Contas, tabela, coluna, texto);
    // It is protegido that turns this throw into a problem row, so steps that set values belong
    // inside it.
    if (!motivo.isEmpty())
        throw ValorNaoCabe{tabela, coluna, texto, motivo};
}

bool Existe_SubCategAnexo(db::Connection &c, const QString &categ, int subCateg, const QString &tipo)
{
    return c.scalar("SELECT 1 FROM " + tabContas(c, "anexo") + " WHERE tipo = ? AND categ = ? AND sub_categ = ? LIMIT 1",
                    {tipo, categ, subCateg})
        .isValid();
}

bool ImportaRecad(db::Connection &c, const GrupoRecad &grupo, int numArq, int anoArq, int ciclo,
                  Progresso *progresso, const QDate &dataLevantamento)
{
    // Declared outside the walk and filled by prepara, so a single reading serves every survey
    // row. The lambdas may hold it by reference because percorre finishes before this function
    // returns.
    QHash<QString, LinhaLayout> layout;
    return percorre(
        c, numArq, anoArq, ciclo, progresso, [&] { layout = leLayout(c); },
        [&](const db::Row &lev) { aplicaLinha(c, grupo, layout, lev, numArq, anoArq, ciclo, dataLevantamento, progresso); });
}

// The column must belong to the group: the assertion checks this in debug builds only. The
// reference is good for as long as the group's field list is unchanged.
const CampoRecad &CampoDoGrupo(const GrupoRecad &g, const QString &coluna)
{
    const auto f = std::find_if(g.campos.cbegin(), g.campos.cend(),
                                [&](const CampoRecad &x) { return x.coluna == coluna; });
    Q_ASSERT(f != g.campos.cend());
    return *f;
}

// File, year and cycle come from the survey row itself, since a walk without a given cycle covers
// several. The object holds references to the row and its pending changes, so it must not outlive
// the callback that receives it.
LinhaFixa::LinhaFixa(db::Connection &c, const db::Row &levantamento, LinhaEmCurso &linha, const QDate &data)
    : c(c), levantamento(levantamento), codLigacao(levantamento.integer("cod_ligacao")),
      numArq(int(levantamento.integer("num_arq"))), anoArq(int(levantamento.integer("ano_arq"))),
      ciclo(int(levantamento.integer("ciclo"))), linha_(linha), data_(data)
{
}

bool LinhaFixa::temAdicional() const
{
    return linha_.adicional.has_value();
}

void LinhaFixa::criaAdicional(const QVariant &numRequerimento, const QVariant &dataRef)
{
    // The namespace is spelled out because this method's own name hides the free function. Fields
    // applied after this call see the new row.
    linha_.adicional = recad::criaAdicional(c, codLigacao, numRequerimento, dataRef);
}

// There is no layout here, so its three texts stay empty. Callers must check temAdicional before
// asking for Alvo::Adicional, and def must outlive the returned field, which refers to it.
CampoEmCurso LinhaFixa::campo(const CampoRecad &def, Alvo alvo, int codigo) const
{
    const QString coluna = alvo == Alvo::Usuario ? def.colunaUsuario : alvo == Alvo::Adicional ? def.colunaAdicional
                                                                                              : QString();
    return CampoEmCurso{c,       levantamento, linha_.usuario, def,    codLigacao, numArq, anoArq,
                        ciclo,   codigo,       Modo::Imediato, alvo,   coluna,     levantamento.value(def.coluna),
                        linha_,  {},           {},             {},     data_};
}

// The code becomes part of the problem row's key, so fields that share one, such as the default 0,
// share one problem row per connection and cycle, where the last text stays.
void LinhaFixa::aplica(const CampoRecad &def, Alvo alvo, int codigo) const
{
    CampoEmCurso f = campo(def, alvo, codigo);
    f.protegido([&] {
        if (def.regra)
            def.regra(f);
        else
            f.politica();
    });
}

bool ImportaRecadSemLayout(db::Connection &c, int numArq, int anoArq, std::optional<int> ciclo,
                           const QDate &dataLevantamento, Progresso *progresso,
                           const std::function<void(LinhaFixa &)> &aplica)
{
    // Without a cycle the rows come in cycle order, so for a connection surveyed in cycles 1 and 2
    // the second is applied over the result of the first.
    return percorre(c, numArq, anoArq, ciclo, progresso, {}, [&](const db::Row &lev) {
        const qint64 cod = lev.integer("cod_ligacao");
        LinhaEmCurso linha;
        linha.progresso = progresso;
        if (!releLinha(c, cod, linha))
            return;
        LinhaFixa f(c, lev, linha, dataLevantamento);
        aplica(f);
        // Runs after the callback, so whatever it set through define or defineEm reaches the
        // database only here.
        gravaLinha(c, cod, linha);
    });
}

bool RecadCamposReduzidos()
{
    // Blanks and case do not matter, so " s" turns it on; any other text leaves it off.
    return LeControle("INSTALACAO", 1).trimmed().toUpper() == "S";
}

} // namespace rq::recad
