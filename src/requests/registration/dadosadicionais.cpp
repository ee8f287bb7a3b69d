#include "requests/registration/dadosadicionais.h"

#include "common/utf8.h"
#include "requests/registration/altcad.h"

#include <QDateTime>
#include <QRegularExpression>

namespace rq::dadosadic {

namespace {

CampoLayout campoDaLinha(const db::Row &r)
{
    auto ouBranco = [&](const char *col) { return r.isNull(col) ? QString(" ") : r.text(col).trimmed(); };
    CampoLayout l;
    l.campo = r.text("Campo").trimmed();
    l.titulo = ouBranco("TituloCampo");
    l.tipo = ouBranco("TipoDados");
    l.itensNulo = r.isNull("ItensCaixaOpcao");
    l.itens = r.text("ItensCaixaOpcao");
    l.editavel = r.text("Editavel").trimmed();
    l.aceitaDupl = r.text("AceitaVlrDupl").trimmed();
    l.tamanho = int(r.integer("Tamanho"));
    return l;
}

const char *kColunasDA = "SELECT Campo, TituloCampo, TipoDados, ItensCaixaOpcao, Editavel, AceitaVlrDupl, Tamanho "
                         "FROM DadosAdicionaisUsuarioLayout ";

bool ehIdentificadorDA(const QString &nome)
{
    static const QRegularExpression ok("^[A-Za-z_][A-Za-z0-9_]*$");
    return ok.match(nome).hasMatch();
}

QVariant dataDigitadaDA(const QString &t)
{
    for (const char *f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        const QDateTime d = QDateTime::fromString(t, f);
        if (d.isValid())
            return d;
    }
    return t;
}

} // namespace

QVector<CampoLayout> Layout(db::Connection &c)
{
    QVector<CampoLayout> out;
    for (const db::Row &r : c.query(QString(kColunasDA) + "ORDER BY OrdemVisualizacao ASC, Indice"))
        out << campoDaLinha(r);
    return out;
}

std::optional<CampoLayout> LayoutDoCampo(db::Connection &c, const QString &campo)
{
    const db::Rows r = c.query(QString(kColunasDA) + "WHERE " + c.dialect().upper("TRIM(Campo)") +
                                   " = ? ORDER BY Indice LIMIT 1",
                               {campo.trimmed().toUpper()});
    if (r.isEmpty())
        return std::nullopt;
    return campoDaLinha(r.front());
}

bool ColunaValida(db::Connection &c, const QString &campo)
{
    const QString n = campo.trimmed();
    return ehIdentificadorDA(n) && c.columnExists("DADOSADICIONAISUSUARIO", n);
}

QStringList ItensOpcao(const QString &itens)
{
    QStringList out;
    QString atual;
    for (int i = 0; i < itens.size(); ++i) {
        const QChar ch = itens.at(i);
        if (ch == ';') {
            out << atual;
            atual.clear();
            if (i + 1 < itens.size() && itens.at(i + 1) == ' ')
                ++i;
        } else {
            atual += ch;
        }
    }
    out << atual;
    return out;
}

bool TemDelimitador(const QString &valor)
{
    return valor.contains('$') || valor.contains('}');
}

Validacao ValidaDadoAdicional(db::Connection &c, const QString &campo, const QString &valor, qint64 codLigacao)
{
    Validacao v;
    const std::optional<CampoLayout> l = LayoutDoCampo(c, campo);
    const QString coluna = campo.trimmed();
    if (!l || !ColunaValida(c, coluna)) {
        v.semCampo = true;
        return v;
    }
    if (l->aceitaDupl != "N")
        return v;
    const db::Dialect &d = c.dialect();
    const QString tipo = l->tipo;
    QString t = valor.trimmed();
    QString expr;
    QVariant bind;
    if (tipo == "Texto" || tipo == u("Caixa Opção")) {
        if (t.isEmpty())
            return v;
        expr = d.fold("TRIM(" + coluna + ")") + " = " + d.fold("?");
        bind = t;
    } else if (tipo == "Memorando") {
        if (t.isEmpty())
            return v;
        expr = d.fold("TRIM(" + d.castText(coluna) + ")") + " = " + d.fold("?");
        bind = t;
    } else if (tipo == "Data/Hora") {
        if (t.isEmpty())
            return v;
        expr = coluna + " = ?";
        bind = dataDigitadaDA(t);
    } else if (tipo == u("Sim/Não")) {
        // Compared as the stored flag, whatever the column's type.
        const bool sim = t == altcad::kMarcado;
        v.duplicado = c.scalar("SELECT COUNT(*) FROM DadosAdicionaisUsuario WHERE Cod_ligacao <> ? AND " +
                                   d.castText(coluna) + " IN (?, ?)",
                               {codLigacao, sim ? "1" : "0", sim ? "S" : "N"}, 0)
                          .toLongLong() > 0;
        return v;
    } else {
        if (tipo == u("Número") && t.isEmpty())
            t = "0";
        if (t == "0")
            return v;
        static const QRegularExpression numero("^[+-]?\\d+([.,]\\d+)?$");
        if (!numero.match(t).hasMatch()) {
            v.naoNumerico = tipo == u("Número");
            // No number can equal it: nothing to look up.
            return v;
        }
        expr = coluna + " = CAST(? AS NUMERIC)";
        bind = QString(t).replace(',', '.');
    }
    v.duplicado = c.scalar("SELECT COUNT(*) FROM DadosAdicionaisUsuario WHERE Cod_ligacao <> ? AND " + expr,
                           {codLigacao, bind}, 0)
                      .toLongLong() > 0;
    return v;
}

} // namespace rq::dadosadic
