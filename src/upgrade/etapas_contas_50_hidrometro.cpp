// Small steps of blocks 5.0.03 and 5.0.04: the carried-over bill's initial
// value, the work-order authorisation menu, the bill's average consumption
// as INT, the report formula settings, and the number of register digits of
// the meters.
#include "upgrade/etapas_contas_50_apoio.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "upgrade/formulas_rpt.h"

#include <QLocale>

namespace upgrade {

using namespace contas40;
using namespace schema;

namespace {

// The number at the start of a text as the old program read it: blanks
// ignored, a sign, digits and one decimal point; nothing gives 0.
double valorInicial(const QString &texto)
{
    QString t;
    for (QChar ch : texto)
        if (ch != ' ')
            t += ch;
    int i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    bool ponto = false;
    while (i < t.size() && (t[i].isDigit() || (t[i] == '.' && !ponto))) {
        ponto = ponto || t[i] == '.';
        ++i;
    }
    return t.left(i).toDouble();
}

// Digits of a meter's register: from its code when the code says, else
// from the size of the last reading of the connection that has it.
int digitosMedidor(db::Connection &c, const QString &codigo)
{
    if (codigo.mid(3, 1) == "&")
        return 6;
    if (codigo.startsWith('F'))
        return 5;
    if (!codigo.isEmpty() && QString("XYABCDE").contains(codigo[0]))
        return 4;
    const db::Rows r = c.query("SELECT Leitura14 FROM USUARIO WHERE Hidrometro = ? ORDER BY cod_ligacao LIMIT 1",
                               {codigo.trimmed()});
    if (r.isEmpty())
        return 4;
    // A NULL reading counts as none (the old program failed the block on it).
    const double v = valorInicial(r[0].text("Leitura14").left(9));
    int d = 4;
    for (double limite = 10000; d < 9 && v >= limite; limite *= 10)
        ++d;
    return d;
}

void digitosHidrometros(db::Connection &c, const QString &prefixo)
{
    const qint64 total = c.scalar("SELECT COUNT(*) FROM HIDROMETRO WHERE QtdeDigitos = 0").toLongLong();
    if (total == 0)
        return;
    qint64 k = 0;
    for (const db::Row &h : c.query("SELECT Hidrometro FROM HIDROMETRO WHERE QtdeDigitos = 0 ORDER BY Hidrometro")) {
        mostraStatus(prefixo + "\r\n" + QLocale().toString(double(++k) * 100.0 / double(total), 'f', 2) + "%");
        c.exec("UPDATE HIDROMETRO SET QtdeDigitos = ? WHERE Hidrometro = ?", {digitosMedidor(c, h.text("Hidrometro")), h.value("Hidrometro")});
    }
}

} // namespace

ListaEtapas etapasContas503()
{
    ListaEtapas l;
    auto junta = [&](const Passo &p, Montador m) { l.append({p.nome, etapa(p, std::move(m))}); };
    const char *v = "5.0.03 ";
    junta(passo("cc5003_CriaCampo_ContaArraste_vr_inicial_guia", v, " - Criando campo tab. ContaArraste",
                "Erro na criação de campos na tab. ContaArraste (Versão 5.0.03). "),
          [](Contexto &x) {
              return QVector<Instrucao>{adiciona(x, "ContaArraste", col("vr_inicial_guia", Money(), true, "0")),
                                        sql(x, "UPDATE ContaArraste SET vr_inicial_guia = 0")};
          });
    junta(passo("cc5003_CriaMenu_mnuAutorizacaoOS", v, " - Criando registro de menu",
                "Erro na criação do menu Controle de Execuções de O.S (Versão 5.0.03). ",
                "Erro do menu Controle de Execuções de O.S (Versão 5.0.03). "),
          [](Contexto &x) {
              return QVector<Instrucao>{contas50::menuDeclarado(x, "Requerimento", "mnuAutorizacaoOS")};
          });
    junta(passo("cc5003_AlteraCampo_Espelho_Conta_Cons_medio", v, " - Altera campo tab. Espelho_conta",
                "Erro na alteração de campo na tab. Espelho_conta (Versão 5.0.03). "),
          [](Contexto &x) { return QVector<Instrucao>{mudaTipo(x, "Espelho_Conta", "Cons_medio", Int())}; });
    // Every run writes all the texts again, so an older build's are replaced;
    // one instruction per index, so a failure answered Yes skips that one.
    junta(passo("cc5003_CriaFormulas_RPT", v, " - Criar fórmulas de RPTs",
                "Erro na criação de fórmlas de RPT (Versão 5.0.03). ",
                "Erro  na criação de fórmlas de RPT (Versão 5.0.03). "),
          [](Contexto &x) {
              const QString prefixo = "5.0.03 " + x.banco + QString::fromUtf8(" - Criar fórmulas de RPTs") + "\r\nProcessando [";
              QVector<Instrucao> out;
              for (int i = 1; i <= 73; ++i)
                  out << obra([prefixo, i] {
                      mostraStatus(prefixo + QLocale().toString(i * 100.0 / 73, 'f', 2) + "%]...");
                      rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "FORMULAS_RPT", i, RetornaFormulaRPT(i));
                  });
              return out;
          });
    junta(passo("cc5004_AjustaQtdeDigitos_Hidrometro", "5.0.04 ", " - Ajuste na quantidade de dígitos em Cad. Hidrômetro",
                "Erro no ajuste da quantidade de dígitos em Cad. Hidrômetro (Versão 5.0.04). "),
          [](Contexto &x) {
              const QString prefixo = "5.0.04 " + x.banco + QString::fromUtf8(" - Ajuste na quantidade de dígitos em Cad. Hidrômetro");
              return QVector<Instrucao>{obra([&x, prefixo] { digitosHidrometros(x.c, prefixo); })};
          });
    return l;
}

} // namespace upgrade
