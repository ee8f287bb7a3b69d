// Block 5.0.03's fixed-width reading slots of the connection register:
// every stored slot brought to 19 characters with zeros in front, and the
// bill work table's last-consumption columns widened.
#include "schema/upgrade/etapas_contas_40_apoio.h"

namespace upgrade {

using namespace contas40;

namespace {

// One statement per slot: zeros for the characters the trimmed text lacks,
// put before the stored text (blanks at its end kept). A NULL slot stays
// NULL; a slot already at 19 is not touched, so a second run changes nothing.
QString preenche(int n)
{
    const QString s = QString("leitura%1").arg(n);
    return QString("UPDATE USUARIO SET %1 = substr('%2', 1, 19 - length(trim(%1))) || %1 WHERE %1 IS NOT NULL AND "
                   "length(trim(%1)) < 19")
        .arg(s, QString(19, '0'));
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
                  QVector<Instrucao> out;
                  for (int n = 14; n >= 1; --n)
                      out << sql(x, preenche(n)) << obra([&x, n] { confereLargura(x.c, n); });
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
