// Accounts block 5.0.06: three-digit service codes in the connection
// register and the settings that name services.
#include "schema/upgrade/etapas_contas_50_apoio.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "schema/upgrade/catalogo.h"

namespace upgrade {

using namespace contas40;
using namespace contas50;
using namespace schema;

namespace {

// A two-character code with three digits (07 -> 007); a piece that is not
// a whole number is kept as it is.
QString alarga(const QString &peca)
{
    bool ok = false;
    const int n = peca.toInt(&ok);
    return ok && n >= 0 ? QString("%1").arg(n, 3, 10, QChar('0')) : peca;
}

// Groups of a code and two characters: 12AB34CD -> 012AB034CD; a short last
// group is widened as far as it reaches (12A -> 012A).
QString alargaGrupos(const QString &valor)
{
    QString out;
    for (int i = 0; i < valor.size(); i += 4)
        out += alarga(valor.mid(i, 2)) + valor.mid(i + 2, 2);
    return out;
}

QString leTela(const QString &tela, int indice) { return rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Contas, tela, indice); }
void gravaTela(const QString &tela, int indice, const QString &valor)
{
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, tela, indice, valor);
}

// A setting rewritten by `regra`; an empty or missing one is left alone.
Instrucao reescreve(const QString &tela, int indice, std::function<QString(const QString &)> regra)
{
    return obra([tela, indice, regra] {
        const QString v = leTela(tela, indice);
        if (!v.trimmed().isEmpty())
            gravaTela(tela, indice, regra(v));
    });
}

QString codigoETexto(const QString &v) { return alarga(v.left(2)) + v.mid(2, 99); }

QVector<Instrucao> servicosTresDigitos(Contexto &x)
{
    QVector<Instrucao> out{mudaTipo(x, "USUARIO", "COD_SERVICO_AUX", Char(60))};
    out << obra([&x] {
        const db::Rows linhas = x.c.query("SELECT cod_ligacao, COD_SERVICO_AUX FROM USUARIO WHERE ltrim(COD_SERVICO_AUX) <> '' "
                                          "ORDER BY cod_ligacao");
        for (const db::Row &r : linhas)
            x.c.exec("UPDATE USUARIO SET COD_SERVICO_AUX = ? WHERE cod_ligacao = ?",
                     {alargaGrupos(r.text("COD_SERVICO_AUX").trimmed()), r.value("cod_ligacao")});
    });
    out << reescreve("CONTROLE", 45, [](const QString &v) { return alargaGrupos(v.trimmed()); })
        << reescreve("CONTROLE", 172, codigoETexto) << reescreve("CONTROLE", 106, [](const QString &v) {
               QString n;
               for (int i = 0; i < v.size(); i += 3)
                   n += (n.trimmed().isEmpty() ? "" : ",") + alarga(v.mid(i, 2));
               return n;
           });
    for (int i = 1; i <= 4; ++i)
        out << reescreve("CONTROLESERVICOLIXO7", i, codigoETexto);
    out << reescreve("CONTROLE", 175, [](const QString &v) { return alarga(v.left(2)) + alarga(v.right(2)); });
    return out;
}

} // namespace

ListaEtapas etapasContas506()
{
    const char *v = "5.0.06 ";
    ListaEtapas l;
    auto junta = [&](const Passo &p, Etapa e) { l.append({p.nome, std::move(e)}); };
    // Already three digits wide (or no column): nothing shown, nothing changed,
    // so the block's repeat converts nothing twice.
    const Passo servicos = passo("cc5006_AlteraCampo_USUARIO_COD_SERVICO_AUX", v, " - Ajustando Serviço Auxiliar",
                                 "Erro no ajuste dos códigos de serviço auxiliar na tab. USUARIO e nas configurações (Versão 5.0.06). ");
    junta(servicos, etapa(servicos, servicosTresDigitos, [](Contexto &x) {
              const auto a = colunaAtual(x.c, "USUARIO", "COD_SERVICO_AUX");
              // SQLite reads a CHAR(60) back as text of 60.
              return !a || (a->coluna.tipo.tamanho == 60 && (a->coluna.tipo.kind == Kind::Char || a->coluna.tipo.kind == Kind::VarChar));
          }));
    return l;
}

} // namespace upgrade
