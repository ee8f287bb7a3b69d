// Block 5.0.03's fixed-width reading slots of the connection register:
// every stored slot brought to 19 characters with zeros in front, and the
// bill work table's last-consumption columns widened.
#include "upgrade/etapas_contas_40_apoio.h"

#include <memory>

namespace upgrade {

using namespace contas40;

namespace {

QString slot(int n) { return QString("leitura%1").arg(n); }

// Zeros for the characters the trimmed text lacks, put before the stored
// text (blanks at its end kept). A NULL slot stays NULL; a slot already at
// 19 is not touched, so a second run changes nothing.
QString preenchido(const QString &s) { return QString("substr('%1', 1, 19 - length(trim(%2))) || %2").arg(QString(19, '0'), s); }
QString curto(const QString &s) { return QString("length(trim(%1)) < 19").arg(s); }

QString preenche(int n)
{
    const QString s = slot(n);
    return QString("UPDATE USUARIO SET %1 = %2 WHERE %3").arg(s, preenchido(s), curto(s));
}

// Where no slot is longer than 19 (the usual case), the fourteen are padded
// by one statement, a single pass over the register; true when done so.
bool preencheTodos(db::Connection &c)
{
    QStringList longos, sets, curtos;
    for (int n = 14; n >= 1; --n) {
        const QString s = slot(n);
        longos << QString("length(trim(%1)) > 19").arg(s);
        sets << QString("%1 = CASE WHEN %2 THEN %3 ELSE %1 END").arg(s, curto(s), preenchido(s));
        curtos << curto(s);
    }
    if (c.scalar("SELECT 1 FROM USUARIO WHERE " + longos.join(" OR ") + " LIMIT 1").isValid())
        return false;
    c.exec("UPDATE USUARIO SET " + sets.join(", ") + " WHERE " + curtos.join(" OR "));
    return true;
}

// A slot longer than 19 cannot be padded: the step stops at its box (after
// Yes the slot keeps its value and the next one is padded).
void confereLargura(db::Connection &c, int n)
{
    const QString s = QString("leitura%1").arg(n);
    const QVariant cod = c.scalar(QString("SELECT MIN(cod_ligacao) FROM USUARIO WHERE length(trim(%1)) > 19").arg(s));
    if (!cod.isNull())
        throw db::Error(db::ErrorKind::Other,
                        QString::fromUtf8("A leitura %1 da ligação %2 tem mais de 19 caracteres").arg(s, cod.toString()));
}

} // namespace

ListaEtapas etapasContas50Leituras()
{
    ListaEtapas l;
    const Passo p = passo("cc5003_AjustaCamposLeitura_Usuario", "5.0.03 ", " - Ajusta de campos na tab. Usuário",
                          "Erro no ajuste de campos na tab. Usuário (Versão 5.0.03). ");
    l.append({p.nome, etapa(p, [](Contexto &x) {
                  // Otherwise slot by slot, each stopping at its own box.
                  auto feito = std::make_shared<bool>(false);
                  QVector<Instrucao> out{obra([&x, feito] { *feito = preencheTodos(x.c); })};
                  for (int n = 14; n >= 1; --n)
                      for (Instrucao i : {sql(x, preenche(n)), obra([&x, n] { confereLargura(x.c, n); })}) {
                          i.sonda = [feito] { return *feito; };
                          out << i;
                      }
                  for (const char *sufixo : {"_01", "_02"})
                      for (int i = 1; i <= 12; ++i)
                          out << mudaTipo(x, "temporario_conta",
                                          QString("Ultimos_consumos%1%2").arg(i, 2, 10, QChar('0')).arg(sufixo),
                                          schema::VarChar(22));
                  return out;
              })});
    return l;
}

} // namespace upgrade
