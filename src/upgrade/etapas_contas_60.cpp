// The steps of the accounts blocks from 6.0.00 on: what their files share,
// and the block's schema work in chain order.
#include "upgrade/etapas_contas_60_interna.h"
#include "upgrade/etapas_contas_6013_apoio.h"
#include "upgrade/etapas_contas_603.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"

#include <QDate>

namespace upgrade {

db::Connection &cc() { return *rq::estado().Conexao_Contas; }

Contexto contexto(const QString &banco) { return {cc(), nullptr, banco, bancoPrincipal(banco)}; }

// Hands back a reference into the program's schema registry. A name the registry lacks throws, so
// a step cannot go on with a missing definition.
const schema::Tabela &registrada(const QString &nome)
{
    const schema::Tabela *t = schema::registro().busca(schema::Banco::Contas, nome);
    if (!t)
        throw db::Error(db::ErrorKind::Other, QString::fromUtf8("A tabela %1 não está no esquema do programa.").arg(nome));
    return *t;
}

QString le(const QString &tela, int indice)
{
    return rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Contas, tela, indice);
}

void grava(const QString &tela, int indice, const QString &valor)
{
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, tela, indice, valor);
}

// An empty result means Controle has no row with cod_controle 1, and callers take that as no month
// to work with. A row whose month is malformed throws instead.
std::optional<QString> mesProcessamento(db::Connection &c, const QString &banco)
{
    const db::Rows r = c.query("SELECT Data_ult_fech FROM " + c.tableName(banco, "Controle") + " WHERE cod_controle = 1");
    if (r.isEmpty())
        return std::nullopt;
    const QString fechado = r.front().textAt(0).trimmed();
    // The text is read as year then month: "202312" becomes 01/12/2023, and adding one month gives
    // "202401", so the year turns by itself. The length is tested as well because "20230512" would
    // also yield a valid date from its first four and last two characters.
    const QDate d = QDate::fromString("01/" + fechado.right(2) + "/" + fechado.left(4), "dd/MM/yyyy");
    if (fechado.size() != 6 || !d.isValid())
        throw db::Error(db::ErrorKind::Other,
                        QString::fromUtf8("O último mês fechado (%1) da tabela Controle não é um mês válido.").arg(fechado));
    return d.addMonths(1).toString("yyyyMM");
}

QHash<QString, Etapa> etapasContas60()
{
    QHash<QString, Etapa> r;
    etapasGuias6000(r);
    etapasFuncoes6000(r);
    etapasRecad6000(r);
    etapasEsquema6000(r);
    etapas6013(r);
    etapas6014(r);
    etapas6015(r);
    etapas6016(r);
    etapas6016CodBarras(r);
    etapasContas6018(r);
    etapasContas6018Refis(r);
    etapasContas6019(r);
    etapasContas6021(r);
    etapasContas6025(r);
    etapasContas6027(r);
    etapasContas6028(r);
    etapasContas6029(r);
    etapasContas6030(r);
    etapasContas6031(r);
    return r;
}

Bloco blocoContas6000()
{
    Bloco b{"6.0.00", {}};
    // Order matters here: part 2 rebuilds GuiasComRegistro with its identity key, so it has to
    // follow part 0, which creates the table in its first form.
    b.ops << opsGuias6000(0) << opsGuias6000(1) << opsEsquema6000() << opsRecad6000() << opsGuias6000(2)
          << opsFuncoes6000();
    return b;
}

} // namespace upgrade
