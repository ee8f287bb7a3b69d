#pragma once
// The customer search: one routine per criterion tab of frmlocalizar_Usuario.
// Each checks the criterion, runs one query (the route tab one per route) on
// the accounts database and gives the fixed-width lines and the rows of the
// listing matrix. Database failures throw db::Error; the dialog hands them
// to the error translator.

#include "search/padrao.h"

#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::search {

// Tabs of the dialog, by index.
enum Aba {
    AbaLigacao = 0, AbaUsuario, AbaProprietario, AbaCPF, AbaEndereco, AbaHidrometro, AbaRoteiro,
    AbaInscricao, AbaCDA, AbaNumOrdem, AbaCodAntigo, AbaLote, AbaRG, AbaCEP
};

// A list holds at most this many lines (the row counter of the listing).
constexpr int kLimiteLinhas = 32767;

// The box of a list cut at its cap.
QString TextoCortado();

// One row of the listing matrix, columns 0 to 11 (0 unused).
using LinhaMatriz = QStringList;
LinhaMatriz NovaLinhaMatriz();

struct ContextoBusca {
    db::Connection *contas = nullptr;
    Filtro filtro;
    QString tipoRotaLeitura = "1";
    bool exibeLote = false;
    int limite = kLimiteLinhas;
};

struct Resultado {
    QString recusa;            // refused with this message (nothing ran)
    bool limpaLista = false;   // the tab's entries are removed before the refusal
    bool nadaEncontrado = false;
    bool cortado = false;      // more rows than the list holds
    QStringList linhas;
    QVector<LinhaMatriz> matriz;
};

// The query of the name and street searches for a criterion (what the
// benchmark times alone).
struct Consulta {
    QString sql;
    db::Binds binds;
    // Planned at each run for its own values (db::queryPlannedForOwnValues).
    bool planoPorValores = false;
};
// Its rows, as its search reads them.
db::Rows LeConsulta(db::Connection &c, const Consulta &q);
// The same, each row handed to `cada` as the read gives it.
void LeConsulta(db::Connection &c, const Consulta &q, const db::RowSink &cada);
Consulta ConsultaNome(const ContextoBusca &c, const QString &criterio, bool proprietario);
Consulta ConsultaEndereco(const ContextoBusca &c, const QString &criterio);

// Tab 0. `texto` is the combo's text; a picked short line becomes its code.
Resultado BuscaCodigo(const ContextoBusca &c, QString &texto);
// Tabs 1 and 2.
Resultado BuscaNome(const ContextoBusca &c, const QString &texto, bool proprietario);
// Tabs 3 and 12: CPF or RG of the customer, or of the owner.
Resultado BuscaDocumento(const ContextoBusca &c, const QString &texto, bool rg, bool proprietario);
Resultado BuscaEndereco(const ContextoBusca &c, const QString &texto);
Resultado BuscaHidrometro(const ContextoBusca &c, const QString &texto, bool qualquerPosicao);
// Tab 6: the selected lines of the route list, in list order.
Resultado BuscaRota(const ContextoBusca &c, const QStringList &rotas);
Resultado BuscaInscricao(const ContextoBusca &c, const QString &texto);
// Tabs 8 and 9: the first customer of a debt certificate or court order.
Resultado BuscaDivida(const ContextoBusca &c, const QString &texto, bool ordem);
Resultado BuscaCodAntigo(const ContextoBusca &c, const QString &texto);
// Tab 11: the 18-character text of the lot mask.
Resultado BuscaLote(const ContextoBusca &c, const QString &mascara);
Resultado BuscaCEP(const ContextoBusca &c, const QString &texto);

// The chosen customer, re-read from the line shown on a tab (the hand-back's
// first step). `valida` tells whether the line held a usable key.
struct Escolha {
    bool valida = false;
    std::optional<db::Row> usuario;
};
Escolha LocalizaFiltro(const ContextoBusca &c, int aba, const QString &textoResultado);
// The same re-reading by the customer's code (a list line's own data).
Escolha ReleUsuario(const ContextoBusca &c, qint64 codigo);
// The code at the end of a name or address line ("00000" form), "0" when none.
QString Extrai_CodLigacao(const QString &linha);

// What the dialog reads when it loads.
struct DadosCarga {
    QString tipoRotaLeitura = "1";
    int tabelaLixo = 0;
    bool temInscricao = false;
    bool temCodAntigo = false;
};
DadosCarga LeDadosCarga(db::Connection &contas);

// The reading routes for the route list, in the opener's order.
QStringList ItensRotasLeitura(db::Connection &contas, const QString &tipoRota, bool restringe,
                              const QList<qint64> &municipios);

// The short line of one customer (the code combo's refresh); empty when the
// customer is not found under the filter.
QString LinhaCurtaDoCodigo(const ContextoBusca &c, const QString &codigo);

} // namespace rq::search
