#include "orders/returns/linhas_retorno.h"

#include "common/regras.h"
#include "platform/db/banco.h"

#include <QFile>
#include <QStringDecoder>
#include <stdexcept>

namespace rq::retorno {

bool ArquivoRetorno::carrega(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QStringDecoder dec("windows-1252");
    carregaTexto(dec.decode(f.readAll()));
    return true;
}

void ArquivoRetorno::carregaTexto(const QString &texto)
{
    porChave_.clear();
    porTipo_.clear();
    for (QString l : texto.split('\n')) {
        if (l.endsWith('\r'))
            l.chop(1);
        if (l.size() < 3)
            continue;
        const QString tipo = l.left(3);
        porTipo_[tipo] << l;
        porChave_[tipo + "|" + l.mid(3, 15).trimmed()] << l;
    }
}

QStringList ArquivoRetorno::linhas(const QString &tipo, const QString &chave) const
{
    return chave.isEmpty() ? porTipo_.value(tipo) : porChave_.value(tipo + "|" + chave.trimmed());
}

QStringList LinhasDoRegistro(db::Connection &c, const FonteLinhas &fonte, const QString &tipo, const QString &chave)
{
    if (!fonte.web())
        return fonte.arquivo->linhas("D" + tipo, chave);
    QString sql = "SELECT linha FROM " + TabelaContas(c, "GET_WEBAPI_SERQUIA") + " WHERE CodBusca = ? AND D = ?";
    db::Binds binds{fonte.codBusca, tipo.toInt()};
    if (!chave.isEmpty()) {
        sql += " AND TRIM(SUBSTR(linha, 4, 15)) = ?";
        binds << chave.trimmed();
    }
    QStringList out;
    for (const db::Row &r : c.query(sql + " ORDER BY reg", binds))
        out << r.text("linha");
    return out;
}

qint64 CodigoDaLinha(const QString &campo)
{
    bool ok = false;
    const qint64 n = campo.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::runtime_error("Type mismatch");
    return n;
}

} // namespace rq::retorno
