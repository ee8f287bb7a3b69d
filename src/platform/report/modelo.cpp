/*
 * Finds report templates on disk and turns their XML into a Modelo: paper, fonts, tables,
 * formulas, groups and bands of items. A name goes through localizaModelo to a path, and leModelo
 * then runs one Leitor over that file. The Leitor walks the elements in document order and parses
 * the formulas it stores as trees while it reads, so a bad template fails at load with an Erro
 * naming file and line. Included files get a Leitor of their own that writes into the same Modelo.
 * Handlers take the attributes while the reader is on the start tag, then consume the element up
 * to its end tag; the loops depend on both.
 */
#include "platform/report/modelo.h"
#include "platform/report/texto_xml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QXmlStreamReader>

namespace rpt {

// Lays this font over `base`: an empty family, a size of 0 or less and a negative flag mean "not
// set" and keep the base value. A flag of 0 counts as set, so negrito="nao" turns off an inherited
// bold. Size 12 with negrito -1 over a plain 9 gives a plain 12.
Fonte Fonte::sobre(const Fonte &base) const
{
    Fonte f = base;
    if (!familia.isEmpty())
        f.familia = familia;
    if (tamanho > 0)
        f.tamanho = tamanho;
    if (negrito >= 0)
        f.negrito = negrito;
    if (italico >= 0)
        f.italico = italico;
    if (sublinhado >= 0)
        f.sublinhado = sublinhado;
    return f;
}

// `papel` keeps the size as declared and only this method applies the orientation: A4 in landscape
// comes out as 297 x 210.
QSizeF Modelo::tamanhoPagina() const
{
    return orientacao == QPageLayout::Landscape ? QSizeF(papel.height(), papel.width()) : papel;
}

// Null when the alias is unknown. The pointer goes into `tabelas`, so it must not be kept across
// an append to that list.
const TabelaModelo *Modelo::tabela(const QString &alias) const
{
    int i = indiceTabela(alias);
    return i >= 0 ? &tabelas[i] : nullptr;
}

// Ignores case and returns the first match, or -1. Leitor::tabela refuses an alias that this
// search already finds, so a model it has read has one match at most.
int Modelo::indiceTabela(const QString &alias) const
{
    for (int i = 0; i < tabelas.size(); ++i)
        if (tabelas[i].alias.compare(alias, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Collects the sub-report items of the bands, with the group footers in the same order as the
// group headers, not reversed. The pointers go into this model's own item lists and hold only
// while the model lives and those lists stay unchanged.
QVector<const ItemModelo *> Modelo::subs() const
{
    QVector<const ItemModelo *> out;
    auto de = [&](const Faixa &f) {
        for (const ItemModelo &i : f.itens)
            if (i.tipo == ItemModelo::Sub)
                out << &i;
    };
    de(cabecalhoRelatorio);
    de(cabecalhoPagina);
    for (const Grupo &g : grupos)
        de(g.cabecalho);
    de(detalhe);
    for (const Grupo &g : grupos)
        de(g.rodape);
    de(rodapeRelatorio);
    de(rodapePagina);
    return out;
}

// Folders in order of preference: the environment variable, the two beside the program, then the
// one fixed at build time. They are not checked for existence here; localizaModelo skips those
// that are missing.
QStringList pastasModelos()
{
    QStringList out;
    const QString env = qEnvironmentVariable("RQ_RELATORIOS");
    if (!env.isEmpty())
        out << env;
    // applicationDirPath needs an application object; without one it gives an empty path, and the
    // search would go to "/reports" at the root.
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        out << app + "/reports" << app + "/../reports";
    }
#ifdef RQ_REPORTS_DIR
    out << QStringLiteral(RQ_REPORTS_DIR);
#endif
    return out;
}

// Only the base name counts, whatever the extension: "C:\x\Vendas.rpt" looks for vendas.xml, first
// in C:/x and then in the standard folders. Throws Erro when the name is empty or no folder has
// the file.
QString localizaModelo(const QString &nomeOuCaminho)
{
    QString caminho = nomeOuCaminho.trimmed();
    // Outside Windows, QFileInfo does not take a backslash as a separator and would see the whole
    // path as one file name.
    caminho.replace('\\', '/');
    const QFileInfo fi(caminho);
    // completeBaseName cuts at the last dot, so "a.b.rpt" gives "a.b". It is empty for a name such
    // as ".rpt", and then the full file name is used.
    const QString base = fi.completeBaseName().isEmpty() ? fi.fileName() : fi.completeBaseName();
    if (base.isEmpty())
        throw Erro(QString::fromUtf8("Nenhum modelo de relatório foi indicado."));
    QStringList pastas;
    // A template kept in the folder the window names comes first.
    if (caminho.contains('/') && !fi.path().isEmpty() && fi.path() != ".")
        pastas << fi.path();
    pastas << pastasModelos();
    for (const QString &p : pastas) {
        QDir d(p);
        if (!d.exists())
            continue;
        // The folder is listed and compared by hand, so that the case of the name does not matter
        // on file systems that distinguish it. The first folder with a match wins.
        for (const QString &f : d.entryList({"*.xml"}, QDir::Files))
            if (QFileInfo(f).completeBaseName().compare(base, Qt::CaseInsensitive) == 0)
                return d.absoluteFilePath(f);
    }
    throw Erro(QString::fromUtf8("O modelo de relatório \"%1\" não foi encontrado.").arg(base));
}

namespace {

// Reads one file into a Modelo owned by the caller. `profundidade` is 0 for the template itself
// and grows by one with each nested include.
class Leitor {
public:
    Leitor(const QString &arquivo, Modelo &m, int profundidade = 0)
        : arquivo_(arquivo), m_(m), profundidade_(profundidade)
    {
    }

    // An included file: <partes> whose children join the report (faixa
    // null) or the band being read.
    void leParte(Faixa *faixa)
    {
        QFile f(arquivo_);
        if (!f.open(QIODevice::ReadOnly))
            throw Erro(QString::fromUtf8("Não foi possível abrir o modelo de relatório %1.").arg(arquivo_));
        // The reader keeps a pointer to this local QFile, so all reading has to finish before the
        // method returns.
        x_.setDevice(&f);
        if (!x_.readNextStartElement() || x_.name() != QLatin1String("partes"))
            erro(QString::fromUtf8("o elemento principal de um arquivo incluído deve ser <partes>"));
        aceita({});
        // readNextStartElement returns false at an end tag. A child handler that stopped before
        // its own end tag would therefore end this loop early and lose the siblings that follow.
        while (x_.readNextStartElement()) {
            if (x_.name() == QLatin1String("inclui"))
                inclui(faixa);
            else if (faixa)
                faixa->itens << item();
            else
                filhoRelatorio(x_.name().toString());
        }
        // Broken XML also makes readNextStartElement return false, so only this check tells it
        // from a normal end. The empty reason is enough, since erro then takes its text from the
        // reader.
        if (x_.hasError())
            erro({});
    }

    void le()
    {
        QFile f(arquivo_);
        if (!f.open(QIODevice::ReadOnly))
            throw Erro(QString::fromUtf8("Não foi possível abrir o modelo de relatório %1.").arg(arquivo_));
        x_.setDevice(&f);
        if (!x_.readNextStartElement() || x_.name() != QLatin1String("relatorio"))
            erro(QString::fromUtf8("o elemento principal deve ser <relatorio>"));
        relatorio();
        if (x_.hasError())
            erro({});
    }

private:
    [[noreturn]] void erro(const QString &motivo) const
    {
        // Once the text itself broke, what is missing after is only its echo.
        throw Erro(QString::fromUtf8("Modelo de relatório %1, linha %2: %3")
                       .arg(QFileInfo(arquivo_).fileName())
                       .arg(x_.lineNumber())
                       .arg(x_.hasError() ? EsperadoXml(x_, {}) : motivo));
    }

    // Refuses an attribute outside the list, so a misspelt name is reported rather than ignored.
    // It looks at the current element and must run before the reader moves on.
    void aceita(const QStringList &permitidos) const
    {
        for (const QXmlStreamAttribute &a : x_.attributes())
            if (!permitidos.contains(a.name().toString()))
                erro(QString::fromUtf8("atributo desconhecido \"%1\" em <%2>").arg(a.name().toString(), x_.name().toString()));
    }
    QString attr(const char *nome) const { return x_.attributes().value(QLatin1String(nome)).toString(); }
    bool tem(const char *nome) const { return x_.attributes().hasAttribute(QLatin1String(nome)); }
    // The default applies only when the attribute is absent; an empty one is an error. The decimal
    // separator is a point whatever the locale, so "2,5" is refused.
    qreal numero(const char *nome, qreal padrao = 0) const
    {
        if (!tem(nome))
            return padrao;
        bool ok = false;
        qreal v = attr(nome).trimmed().toDouble(&ok);
        if (!ok)
            erro(QString::fromUtf8("o atributo \"%1\" deve ser um número").arg(QLatin1String(nome)));
        return v;
    }
    // Three states: 1 for yes, 0 for no, -1 for absent. Callers pick the default by how they
    // compare: `== 1` makes an absent attribute false, `!= 0` makes it true, and fonts keep the -1
    // as "inherit".
    int logico(const char *nome) const
    {
        if (!tem(nome))
            return -1;
        const QString v = attr(nome).trimmed().toLower();
        if (v == "sim" || v == "s" || v == "true" || v == "1")
            return 1;
        if (v == QString::fromUtf8("não") || v == "nao" || v == "n" || v == "false" || v == "0")
            return 0;
        erro(QString::fromUtf8("o atributo \"%1\" deve ser sim ou nao").arg(QLatin1String(nome)));
    }
    // analisa knows only the position inside the formula; throwing again through erro adds the
    // file and the line.
    NoPtr formula(const QString &texto) const
    {
        try {
            return analisa(texto);
        } catch (const Erro &e) {
            erro(e.texto());
        }
    }
    // Absent attributes become an empty family, size 0 and flags of -1, the values Fonte::sobre
    // takes as not set.
    Fonte fonte() const
    {
        Fonte f;
        f.familia = attr("fonte");
        f.tamanho = numero("tamanho", 0);
        f.negrito = logico("negrito");
        f.italico = logico("italico");
        f.sublinhado = logico("sublinhado");
        return f;
    }
    // The default is returned unchecked, so it may be an invalid QColor, as item() passes for
    // `fundo` to mark that no background was given.
    QColor cor(const char *nome, const QColor &padrao) const
    {
        if (!tem(nome))
            return padrao;
        QColor c = QColor::fromString(attr(nome).trimmed());
        if (!c.isValid())
            erro(QString::fromUtf8("cor inválida \"%1\"").arg(attr(nome)));
        return c;
    }

    void relatorio()
    {
        aceita({"nome", "papel", "orientacao", "margens", "fonte", "tamanho", "negrito", "italico", "sublinhado"});
        m_.nome = attr("nome");
        const QString papel = attr("papel").trimmed().toLower();
        if (papel.isEmpty() || papel == "a4")
            m_.papel = QSizeF(210, 297);
        else if (papel == "carta")
            m_.papel = QPageSize(QPageSize::Letter).size(QPageSize::Millimeter);
        else if (papel == "oficio" || papel == QString::fromUtf8("ofício"))
            m_.papel = QPageSize(QPageSize::Legal).size(QPageSize::Millimeter);
        else if (papel == "a5")
            m_.papel = QSizeF(148, 210);
        else {
            // A custom size in millimetres: "100x150" is 100 wide and 150 high. With any other
            // number of parts both flags stay false and the error below is raised.
            const QStringList p = papel.split('x');
            bool ok1 = false, ok2 = false;
            if (p.size() == 2)
                m_.papel = QSizeF(p[0].toDouble(&ok1), p[1].toDouble(&ok2));
            if (!ok1 || !ok2)
                erro(QString::fromUtf8("papel deve ser A4, A5, Carta, Oficio ou LARGURAxALTURA"));
        }
        const QString o = attr("orientacao").trimmed().toLower();
        if (o == "paisagem")
            m_.orientacao = QPageLayout::Landscape;
        else if (!o.isEmpty() && o != "retrato")
            erro(QString::fromUtf8("orientação deve ser retrato ou paisagem"));
        // QMarginsF takes left, top, right, bottom, hence the shuffled indexes: "10 15 20 25"
        // gives top 10, right 15, bottom 20, left 25. Without the attribute the model keeps the
        // margins it already had.
        if (tem("margens")) {
            QList<qreal> v;
            for (const QString &s : attr("margens").split(' ', Qt::SkipEmptyParts))
                v << s.toDouble();
            if (v.size() == 1)
                m_.margens = QMarginsF(v[0], v[0], v[0], v[0]);
            else if (v.size() == 4) // top right bottom left
                m_.margens = QMarginsF(v[3], v[0], v[1], v[2]);
            else
                erro(QString::fromUtf8("margens: um valor ou quatro (superior direita inferior esquerda)"));
        }
        // The flags here are 0 and not -1, so the report font comes out with every property
        // decided. It is taken before the loop below, while the reader is still on <relatorio>.
        Fonte padrao{"DejaVu Sans", 9, 0, 0, 0};
        m_.fonte = fonte().sobre(padrao);

        while (x_.readNextStartElement())
            filhoRelatorio(x_.name().toString());
        // Checked only after all children, because the tables may come from an included file.
        if (m_.tabelas.isEmpty())
            erro(QString::fromUtf8("o modelo não declara nenhuma <tabela>"));
    }

    // Parts shared by several templates live in one file beside them.
    void inclui(Faixa *faixa)
    {
        // The name may hold no separator, so the file is looked up directly in the template's
        // folder, also for nested includes.
        aceita({"modelo"});
        const QString nome = attr("modelo").trimmed();
        if (nome.isEmpty() || nome.contains('/') || nome.contains('\\'))
            erro(QString::fromUtf8("<inclui> precisa de um modelo da mesma pasta"));
        // The template is level 0 and files down to level 4 are read; an <inclui> inside level 4
        // fails. This also stops files that include each other in a circle.
        if (profundidade_ >= 4)
            erro(QString::fromUtf8("inclusões demais encadeadas"));
        // Moves this reader past <inclui> so the caller's loop can go on with the next sibling;
        // the included file is read by a separate reader.
        x_.skipCurrentElement();
        Leitor(m_.pasta + "/" + nome + ".xml", m_, profundidade_ + 1).leParte(faixa);
    }

    // Handles a direct child of <relatorio>, or of <partes> when the include stands at report
    // level. Both share the model, so a band declared in the template and again in an included
    // file is refused as repeated.
    void filhoRelatorio(const QString &n)
    {
        if (n == "inclui")
            inclui(nullptr);
        else if (n == "tabela")
            tabela();
        else if (n == "formula") {
            aceita({"nome"});
            FormulaModelo f;
            f.nome = attr("nome").trimmed();
            if (f.nome.isEmpty())
                erro(QString::fromUtf8("fórmula sem nome"));
            const QString texto = x_.readElementText().trimmed();
            // An empty <formula> is parsed as the text literal '', so its name still exists for
            // the fields that refer to it.
            f.expr = formula(texto.isEmpty() ? "''" : texto);
            m_.formulas << f;
        } else if (n == "selecao") {
            aceita({});
            // The selection is kept as text; the parse below serves only to report a syntax error
            // now, and its tree is dropped. A later <selecao> replaces an earlier one.
            m_.selecao = x_.readElementText().trimmed();
            if (!m_.selecao.isEmpty())
                formula(m_.selecao);
        } else if (n == "ordem") {
            aceita({});
            // Each <ordem> adds one entry, in document order, and its text is not parsed here.
            m_.ordem << x_.readElementText().trimmed();
        } else if (n == "cabecalho-relatorio")
            faixa(m_.cabecalhoRelatorio);
        else if (n == "cabecalho-pagina")
            faixa(m_.cabecalhoPagina);
        else if (n == "detalhe")
            faixa(m_.detalhe);
        else if (n == "rodape-relatorio")
            faixa(m_.rodapeRelatorio);
        else if (n == "rodape-pagina")
            faixa(m_.rodapePagina);
        else if (n == "grupo")
            grupo();
        else
            erro(QString::fromUtf8("elemento desconhecido <%1>").arg(n));
    }

    // Adds one table in document order. `tabela` defaults to the alias, and the join is a left one
    // unless junta="interna".
    void tabela()
    {
        aceita({"alias", "tabela", "banco", "liga", "junta", "conduz"});
        TabelaModelo t;
        t.alias = attr("alias").trimmed();
        t.tabela = tem("tabela") ? attr("tabela").trimmed() : t.alias;
        t.banco = attr("banco").trimmed().toUpper();
        if (t.alias.isEmpty())
            erro(QString::fromUtf8("tabela sem alias"));
        if (m_.tabela(t.alias))
            erro(QString::fromUtf8("alias repetido \"%1\"").arg(t.alias));
        if (t.banco != "CONTAS" && t.banco != "REQUERIM")
            erro(QString::fromUtf8("banco deve ser CONTAS ou REQUERIM"));
        if (tem("liga"))
            t.liga = formula(attr("liga"));
        const QString j = attr("junta").trimmed().toLower();
        if (j == "interna")
            t.interna = true;
        else if (!j.isEmpty() && j != "esquerda")
            erro(QString::fromUtf8("junta deve ser esquerda ou interna"));
        t.conduz = logico("conduz") == 1;
        if (t.conduz && t.liga)
            erro(QString::fromUtf8("a tabela que conduz o relatório não tem ligação"));
        // Compares with the tables read so far, so the second one marked `conduz` raises the
        // error. A model where none is marked is accepted here.
        for (const TabelaModelo &o : m_.tabelas)
            if (t.conduz && o.conduz)
                erro(QString::fromUtf8("só uma tabela conduz o relatório"));
        m_.tabelas << t;
        x_.skipCurrentElement();
    }

    // Groups are stored in document order, each with its expression both as written and parsed.
    // <inclui> is not accepted directly in a <grupo>, only inside its bands.
    void grupo()
    {
        aceita({"por"});
        Grupo g;
        g.porTexto = attr("por");
        if (g.porTexto.trimmed().isEmpty())
            erro(QString::fromUtf8("grupo sem \"por\""));
        g.por = formula(g.porTexto);
        while (x_.readNextStartElement()) {
            const QString n = x_.name().toString();
            if (n == "cabecalho")
                faixa(g.cabecalho);
            else if (n == "rodape")
                faixa(g.rodape);
            else
                erro(QString::fromUtf8("elemento desconhecido <%1> em <grupo>").arg(n));
        }
        m_.grupos << g;
    }

    void faixa(Faixa &f)
    {
        if (f.existe)
            erro(QString::fromUtf8("faixa <%1> repetida").arg(x_.name().toString()));
        aceita({"altura", "se", "quebra-antes", "quebra-depois", "fonte", "tamanho", "negrito", "italico", "sublinhado"});
        // Set even for a band without items, so it marks "declared" and lets the test above catch
        // a second declaration.
        f.existe = true;
        f.altura = numero("altura", 0);
        if (tem("se"))
            f.se = formula(attr("se"));
        f.quebraAntes = logico("quebra-antes") == 1;
        f.quebraDepois = logico("quebra-depois") == 1;
        // Stored unresolved, with the gaps left open, unlike the report font.
        f.fonte = fonte();
        while (x_.readNextStartElement()) {
            if (x_.name() == QLatin1String("inclui"))
                inclui(&f);
            else
                f.itens << item();
        }
    }

    QRectF retangulo() const
    {
        return QRectF(numero("x"), numero("y"), numero("l"), numero("a"));
    }

    ItemModelo item()
    {
        const QString n = x_.name().toString();
        ItemModelo it;
        // Counted in the file being read, so for an item from an included file it is the line in
        // that file.
        it.linha = int(x_.lineNumber());
        static const QStringList comuns = {"x", "y", "l", "a", "se", "cor", "fundo", "borda", "espessura"};
        static const QStringList texto = {"fonte", "tamanho", "negrito", "italico", "sublinhado", "alinha", "valinha", "quebra"};
        // These are read before the kind of item is known. Each branch then calls aceita with its
        // own list, so an attribute that makes no sense there, such as `cor` on <sub>, is still
        // refused.
        if (tem("se"))
            it.se = formula(attr("se"));
        it.cor = cor("cor", Qt::black);
        it.fundo = cor("fundo", QColor());
        it.borda = logico("borda") == 1;
        it.espessura = numero("espessura", 0.2);
        if (n == "texto" || n == "campo") {
            aceita(comuns + texto + (n == "campo" ? QStringList{"expr", "formato", "cresce"} : QStringList{}));
            it.tipo = n == "texto" ? ItemModelo::Texto : ItemModelo::Campo;
            it.r = retangulo();
            it.fonte = fonte();
            alinhamento(it);
            it.quebra = logico("quebra") == 1;
            it.cresce = logico("cresce") == 1;
            it.formato = attr("formato");
            if (n == "campo") {
                // The attribute has to be read before readElementText moves the reader off the
                // start tag. When both are present it wins over the element's text.
                QString e = attr("expr");
                const QString corpo = x_.readElementText().trimmed();
                if (e.trimmed().isEmpty())
                    e = corpo;
                if (e.trimmed().isEmpty())
                    erro(QString::fromUtf8("<campo> sem expressão"));
                it.expr = formula(e);
                // Returns at once because readElementText already stopped at the end tag; the
                // skipCurrentElement at the bottom would go on to swallow the rest of the band.
                return it;
            }
            // Not trimmed, unlike expressions: leading and trailing spaces of a fixed text are
            // kept.
            it.texto = x_.readElementText();
            return it;
        }
        if (n == "linha") {
            aceita({"x1", "y1", "x2", "y2", "se", "cor", "espessura"});
            it.tipo = ItemModelo::Linha;
            it.p1 = QPointF(numero("x1"), numero("y1"));
            it.p2 = QPointF(numero("x2"), numero("y2"));
            // The end points keep their written direction, while the rectangle gets a width and
            // height that are not negative: from (10,5) to (2,5) it starts at x 2 and is 8 wide.
            it.r = QRectF(it.p1, it.p2).normalized();
        } else if (n == "caixa") {
            aceita(comuns);
            it.tipo = ItemModelo::Caixa;
            it.r = retangulo();
            // A box has a border unless borda="nao", so this replaces the value set above, where
            // absent means none.
            it.borda = logico("borda") != 0;
        } else if (n == "imagem") {
            aceita(comuns + QStringList{"expr", "arquivo"});
            it.tipo = ItemModelo::Imagem;
            it.r = retangulo();
            it.arquivo = attr("arquivo");
            // One source is enough; when both are given, both are stored.
            if (tem("expr"))
                it.expr = formula(attr("expr"));
            else if (it.arquivo.isEmpty())
                erro(QString::fromUtf8("<imagem> precisa de expr ou arquivo"));
        } else if (n == "barras") {
            aceita(comuns + QStringList{"expr", "fino", "razao"});
            it.tipo = ItemModelo::Barras;
            it.r = retangulo();
            it.expr = formula(attr("expr"));
            it.fino = numero("fino", 0);
            it.razao = numero("razao", 3);
            if (it.razao < 2 || it.razao > 3)
                erro(QString::fromUtf8("razao das barras deve estar entre 2 e 3"));
        } else if (n == "grafico") {
            aceita(comuns + QStringList{"categoria", "valor", "maiores", "formato"});
            it.tipo = ItemModelo::Grafico;
            it.r = retangulo();
            // The category expression shares the `expr` member with the other kinds of item; only
            // the value has a member of its own.
            it.expr = formula(attr("categoria"));
            it.valor = formula(attr("valor"));
            it.maiores = int(numero("maiores", 0));
            it.formato = attr("formato");
        } else if (n == "sub") {
            aceita({"x", "y", "l", "a", "se", "nome", "modelo", "cresce"});
            it.tipo = ItemModelo::Sub;
            it.r = retangulo();
            it.sub = attr("nome").trimmed();
            // Without `modelo` the sub-report's name doubles as its template name. Growing is on
            // unless cresce="nao", the opposite of <campo>.
            it.subModelo = tem("modelo") ? attr("modelo").trimmed() : it.sub;
            it.cresce = logico("cresce") != 0;
            if (it.sub.isEmpty())
                erro(QString::fromUtf8("<sub> sem nome"));
        } else
            erro(QString::fromUtf8("item desconhecido <%1>").arg(n));
        x_.skipCurrentElement();
        return it;
    }

    // Left and top are the defaults. The horizontal flag is assigned first and the vertical one is
    // then added to it, so the result has one of each.
    void alinhamento(ItemModelo &it) const
    {
        const QString h = attr("alinha").trimmed().toLower(), v = attr("valinha").trimmed().toLower();
        Qt::Alignment a;
        if (h.isEmpty() || h == "esquerda")
            a = Qt::AlignLeft;
        else if (h == "centro")
            a = Qt::AlignHCenter;
        else if (h == "direita")
            a = Qt::AlignRight;
        else if (h == "justificado")
            a = Qt::AlignJustify;
        else
            erro(QString::fromUtf8("alinha deve ser esquerda, centro, direita ou justificado"));
        if (v.isEmpty() || v == "topo")
            a |= Qt::AlignTop;
        else if (v == "meio")
            a |= Qt::AlignVCenter;
        else if (v == "base")
            a |= Qt::AlignBottom;
        else
            erro(QString::fromUtf8("valinha deve ser topo, meio ou base"));
        it.alinha = a;
    }

    QString arquivo_;
    // Shared by the readers of a whole include chain, while each has its own `x_`; that lets the
    // outer reader keep its place during an include.
    Modelo &m_;
    int profundidade_;
    QXmlStreamReader x_;
};

} // namespace

Modelo leModelo(const QString &arquivo)
{
    Modelo m;
    m.arquivo = arquivo;
    // Has to be set before reading, since inclui builds its paths from it.
    m.pasta = QFileInfo(arquivo).absolutePath();
    Leitor(arquivo, m).le();
    // Only after reading is it known whether the template gave a name; otherwise the file name
    // without its extension serves.
    if (m.nome.isEmpty())
        m.nome = QFileInfo(arquivo).completeBaseName();
    return m;
}

Modelo carregaModelo(const QString &nomeOuCaminho) { return leModelo(localizaModelo(nomeOuCaminho)); }

} // namespace rpt
