/*
 * Converts the technical tab between stored columns and box texts, writes it, and audits its
 * changes. kLinhasTecnicas ties each row's boxes to their columns and coded lists, so
 * CaixasDosTecnicos (row to boxes) and ValoresTecnicos (boxes to columns) walk the same table and
 * must stay mirror images. GravaDadosTecnicos takes column values of that kind and inserts or
 * updates the row by request or by connection. Checa_ModificacoesDadosTecnicos works apart from
 * the boxes: it compares assigned values with the row held in EstadoBaixa, so that row must still
 * hold the old values when it runs.
 */
#include "orders/closing/baixa_tecnicos.h"

#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "orders/closing/baixa_entrada.h"
#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDateTime>

namespace rq::baixa {

// In each of these lists "0" is the code for no choice; its word is "DESCONHECIDO" for sides and
// references and "-" for condition and paving.
const ListaTecnica kLadoRede{{"LADO PAR", "P"}, {"LADO IMPAR", "I"}, {"DESCONHECIDO", "0"}};
const ListaTecnica kLadoRamal{{"DIREITO", "D"}, {"ESQUERDO", "E"}, {"MEIO", "M"}, {"DESCONHECIDO", "0"}};
const ListaTecnica kReferencia{{"DIREITO", "D"}, {"ESQUERDO", "E"}, {"DESCONHECIDO", "0"}};
const ListaTecnica kConservacao{{"-", "0"}, {"BOM", "1"}, {"RUIM", "2"}};
const ListaTecnica kPavimentacao{{"-", "0"}, {"ASFALTO", "1"}, {"BLOQUETE", "2"}, {"TERRA", "3"}, {"PEDRA", "4"}};

// The order is relied on by index: ValoresTecnicos adds the macro code after row 1, the water
// branch. A null list marks a row whose place is a numeric code instead of a coded word.
const LinhaTecnica kLinhasTecnicas[4] = {
    {"lado_rede_agua", &kLadoRede, "Loc_Rede_Agua", nullptr, "extensao_rede_agua", "profundidade_rede_agua",
     "Diametro_rede_agua", "Cod_RedeMat_Agua", "conservacao_rede_agua", "pavimentacao_rede_agua"},
    {"lado_ramal_agua", &kLadoRamal, "ref_ramal_agua", &kReferencia, "extensao_ramal_agua", "profundidade_ramal_agua",
     "Diametro_ramal_agua", "Cod_RamalMat_Agua", "conservacao_ramal_agua", "pavimentacao_ramal_agua"},
    {"lado_rede_esgoto", &kLadoRede, "Loc_Rede_Esgo", nullptr, "extensao_rede_esgoto", "profundidade_rede_esgoto",
     "Diametro_rede_esgoto", "Cod_RedeMat_Esgo", "conservacao_rede_esgoto", "pavimentacao_rede_esgoto"},
    {"lado_ramal_esgoto", &kLadoRamal, "ref_ramal_esgoto", &kReferencia, "extensao_ramal_esgoto",
     "profundidade_ramal_esgoto", "Diametro_ramal_esgoto", "Cod_RamalMat_Esgo", "conservacao_ramal_esgoto",
     "pavimentacao_ramal_esgoto"},
};

// Code "0" is skipped even though the lists hold it, so the caller's `outro` decides what no
// choice shows. "P " is trimmed and gives "LADO PAR"; "0" or "9" gives `outro`.
QString PalavraTecnica(const ListaTecnica &t, const QString &codigo, const QString &outro)
{
    for (const CodigoTecnico &c : t)
        if (codigo.trimmed() == c.codigo && QString(c.codigo) != "0")
            return c.palavra;
    return outro;
}

// The word must match exactly, with no trimming or case folding: "LADO PAR" gives "P", while "lado
// par" falls to "0".
QString CodigoTecnicoDe(const ListaTecnica &t, const QString &palavra)
{
    for (const CodigoTecnico &c : t)
        if (palavra == c.palavra)
            return c.codigo;
    return "0";
}

namespace {

// The audited columns in audit order; `lado` marks the side and reference
// columns (old null reads ""), `valor` the lengths (compared as numbers).
struct DtAuditada {
    // Matched without regard to case, since the spelling here differs from kLinhasTecnicas in
    // places. It is also the column name written to the audit.
    const char *coluna;
    bool lado, valor;
};
// Holds the eight columns of each of the four rows; macro has no entry, so a change to it writes
// no audit row.
const DtAuditada kDtAuditadas[] = {
    {"lado_rede_agua", true, false},           {"loc_rede_agua", false, false},
    {"extensao_rede_agua", false, true},       {"profundidade_rede_agua", false, true},
    {"diametro_rede_agua", false, true},       {"cod_redemat_agua", false, false},
    {"lado_ramal_agua", true, false},          {"ref_ramal_agua", true, false},
    {"extensao_ramal_agua", false, true},      {"profundidade_ramal_agua", false, true},
    {"diametro_ramal_agua", false, true},      {"cod_ramalMat_agua", false, false},
    {"lado_rede_esgoto", true, false},         {"loc_rede_esgo", false, false},
    {"extensao_rede_esgoto", false, true},     {"profundidade_rede_esgoto", false, true},
    {"diametro_rede_esgoto", false, true},     {"cod_redemat_esgo", false, false},
    {"lado_ramal_esgoto", true, false},        {"ref_ramal_esgoto", true, false},
    {"extensao_ramal_esgoto", false, true},    {"profundidade_ramal_esgoto", false, true},
    {"diametro_ramal_esgoto", false, true},    {"cod_ramalmat_esgo", false, false},
    {"pavimentacao_rede_agua", false, false},  {"pavimentacao_ramal_agua", false, false},
    {"pavimentacao_rede_esgoto", false, false}, {"pavimentacao_ramal_esgoto", false, false},
    {"conservacao_rede_agua", false, false},   {"conservacao_ramal_agua", false, false},
    {"conservacao_rede_esgoto", false, false}, {"conservacao_ramal_esgoto", false, false},
};

// A value as the audit compares and writes it: lengths with two decimals,
// codes as whole numbers, sides as trimmed text.
QString dtTextoAuditado(const DtAuditada &a, const QVariant &v)
{
    // A null code reads "0" and so equals a stored 0, which keeps a code going from null to 0 out
    // of the audit.
    if (v.isNull() || !v.isValid())
        return a.lado ? QString() : QString("0");
    if (a.valor)
        return NumeroBr(db::Dinheiro::deVariant(v), 2);
    if (a.lado)
        return v.toString().trimmed();
    // Goes through a number so that "07" and "7" compare equal; text that is no whole number is
    // compared trimmed.
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : v.toString().trimmed();
}

} // namespace

// Walks kDtAuditadas rather than the assigned map, so rows come out in audit order and assigned
// columns outside that table are ignored.
int Checa_ModificacoesDadosTecnicos(EstadoBaixa &e, db::Connection &c, const QMap<QString, QVariant> &atribuidos)
{
    // Taken once, so the rows of one run share the same time.
    const QString quando = QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss");
    int escritas = 0;
    for (const DtAuditada &a : kDtAuditadas) {
        QVariant novo;
        for (auto it = atribuidos.constBegin(); it != atribuidos.constEnd(); ++it)
            if (it.key().compare(a.coluna, Qt::CaseInsensitive) == 0)
                novo = it.value();
        // A null assignment counts as no assignment: clearing a column to null is not audited.
        if (novo.isNull() || !novo.isValid())
            continue;
        // Both sides pass through the same normalising, so a difference in format alone writes
        // nothing.
        const QString antigo = dtTextoAuditado(a, e.rsDadosAdicionais02.value(a.coluna));
        if (dtTextoAuditado(a, novo) == antigo)
            continue;
        // Not reset at the start, so a true left by an earlier step survives a run that finds no
        // change.
        e.vAlterouDadosTecnicos = true;
        QString novoTexto;
        for (auto it = e.vTextoDadosTecnicos.constBegin(); it != e.vTextoDadosTecnicos.constEnd(); ++it)
            if (it.key().compare(a.coluna, Qt::CaseInsensitive) == 0)
                novoTexto = it.value();
        // The old value is the normalised stored one and the new value the decoded text: a side
        // going from "P" to "I" logs "P" and the words kept for "I", or "" when none were kept.
        Grava_AuditoriaEm(c, e.rsRequerimento.text("Cod_ligacao").trimmed(), "450", a.coluna, antigo, novoTexto, quando,
                          NumOSFormatado(e.vNumOS), "0", "N", estado().DadosOperador.left(10),
                          estado().NomeExecutavel, "FrmOS_Baixa");
        ++escritas;
    }
    // Clears just the flag; the audit rows are already written and still counted in the result.
    if (e.vAlterouDadosTecnicos && LeControle("CONTROLE", 186) == "N")
        e.vAlterouDadosTecnicos = false;
    return escritas;
}

// Three cases: a row the load found goes to GravaMudadas, a row found just now is updated, and a
// missing row is inserted with its key and then filled by the same update.
void GravaDadosTecnicos(db::Connection &c, const DadosTecnicos &t, qint64 numPedido, qint64 anoPedido,
                        qint64 codLigacao)
{
    const QString tabela = tabContas(c, "DadosAdicionaisUsuario02");
    // A request number above 0 wins over the connection, even when both are given.
    const bool porPedido = numPedido > 0;
    const QString onde = porPedido ? " WHERE num_pedido = ? AND ano_pedido = ?" : " WHERE cod_ligacao = ?";
    const db::Binds chave = porPedido ? db::Binds{numPedido, anoPedido} : db::Binds{codLigacao};
    // The load counts only if it was made under the same key; one taken by connection says nothing
    // about the row of a request.
    if (t.carga && t.carga->chave == chave && t.carga->linha.carregado()) {
        GravaMudadas(c, *t.carga, t.valores);
        return;
    }
    const bool existe = c.scalar("SELECT 1 FROM " + tabela + onde + " LIMIT 1", chave).isValid();
    if (!existe) {
        if (t.vazio)
            return;
        // The key not in use is stored as 0: a row by request gets connection 0, a row by
        // connection gets request 0 and year 0.
        c.exec("INSERT INTO " + tabela + " (cod_ligacao, num_pedido, ano_pedido) VALUES (?, ?, ?)",
               {porPedido ? 0 : codLigacao, porPedido ? numPedido : 0, porPedido ? anoPedido : 0});
    }
    QVector<db::Alteracao> valores = t.valores;
    // Reached when the load found no row but one exists now. Columns equal to what the tab showed
    // are dropped, so the other workstation's values there survive.
    if (existe && t.carga && t.carga->chave == chave) {
        QVector<db::Alteracao> mudou;
        for (const db::Alteracao &a : valores)
            if (!db::mesmoValor(a.valor, t.carga->tela.value(a.coluna)))
                mudou << a;
        valores = mudou;
    }
    // Without this an unchanged tab would build an UPDATE with an empty SET list.
    if (valores.isEmpty())
        return;
    QStringList sets;
    db::Binds binds;
    for (const db::Alteracao &a : valores) {
        sets << a.coluna + " = ?";
        binds << a.valor;
    }
    // The values bind first and the key last, matching the order of the placeholders.
    c.exec("UPDATE " + tabela + " SET " + sets.join(", ") + onde, binds + chave);
}

CaixasTecnicas CaixasDosTecnicos(const db::Row &d)
{
    // Zero, negative and null numbers leave the box empty; others show two decimals.
    auto numero = [&d](const char *col) {
        const db::Dinheiro v = db::Dinheiro::deVariant(d.value(col));
        return v > db::Dinheiro() ? NumeroBr(v, 2) : QString();
    };
    // Keeps null apart from 0: null is no entry chosen, 0 an entry without a code.
    auto codigo = [&d](const char *col) { return d.isNull(col) ? std::nullopt : std::optional<qint64>(d.integer(col)); };
    auto palavra = [&d](const ListaTecnica &t, const char *col, const QString &outro) {
        return PalavraTecnica(t, d.isNull(col) ? QString() : d.text(col), outro);
    };
    CaixasTecnicas c;
    for (int k = 0; k < 4; ++k) {
        const LinhaTecnica &t = kLinhasTecnicas[k];
        LinhaCaixasTecnicas &l = c.linhas[k];
        l.lado = palavra(*t.listaLado, t.lado, "DESCONHECIDO");
        // Branches decode their reference through a list; networks keep the numeric place code.
        // Just one of `local` and `localMaterial` is filled per row.
        if (t.listaLocal)
            l.local = palavra(*t.listaLocal, t.local, "DESCONHECIDO");
        else
            l.localMaterial = codigo(t.local);
        l.extensao = numero(t.extensao);
        l.profundidade = numero(t.profundidade);
        l.diametro = numero(t.diametro);
        l.material = codigo(t.material);
        l.conservacao = palavra(kConservacao, t.conservacao, "-");
        l.pavimentacao = palavra(kPavimentacao, t.pavimentacao, "-");
    }
    const qint64 macro = d.integer("macro");
    // Padded to three digits, so 7 shows as "007".
    c.macro = macro == 0 ? QString() : zeros(macro, 3);
    return c;
}

// An absent entry is written as 0, so a column loaded as null comes back as 0.
QVector<db::Alteracao> ValoresTecnicos(const CaixasTecnicas &c)
{
    auto valor = [](const QString &t) { return LeNumeroBr(t).paraBanco(); };
    QVector<db::Alteracao> v;
    for (int k = 0; k < 4; ++k) {
        const LinhaTecnica &t = kLinhasTecnicas[k];
        const LinhaCaixasTecnicas &l = c.linhas[k];
        v.push_back({t.lado, CodigoTecnicoDe(*t.listaLado, l.lado)});
        if (t.listaLocal)
            v.push_back({t.local, CodigoTecnicoDe(*t.listaLocal, l.local)});
        else
            v.push_back({t.local, l.localMaterial.value_or(0)});
        v.push_back({t.extensao, valor(l.extensao)});
        v.push_back({t.profundidade, valor(l.profundidade)});
        v.push_back({t.diametro, valor(l.diametro)});
        v.push_back({t.material, l.material.value_or(0)});
        // Placed after the water branch's material to keep the save's column order.
        if (k == 1)
            v.push_back({"macro", c.macro.trimmed().toLongLong()});
    }
    // Condition and paving follow as two separate passes over the rows, and go as integers, unlike
    // the side codes, which stay text.
    for (int k = 0; k < 4; ++k)
        v.push_back({kLinhasTecnicas[k].conservacao, CodigoTecnicoDe(kConservacao, c.linhas[k].conservacao).toInt()});
    for (int k = 0; k < 4; ++k)
        v.push_back({kLinhasTecnicas[k].pavimentacao, CodigoTecnicoDe(kPavimentacao, c.linhas[k].pavimentacao).toInt()});
    return v;
}

// Decides whether GravaDadosTecnicos may skip adding a row, through DadosTecnicos::vazio.
bool TecnicosVazios(const CaixasTecnicas &c)
{
    // An empty box and "000" both read as 0 and count as no macro code.
    if (c.macro.trimmed().toLongLong() != 0)
        return false;
    // Tests for text, not value: a box holding "0,00" counts as typed, and a material entry counts
    // even when its code is 0.
    for (const LinhaCaixasTecnicas &l : c.linhas)
        if (!l.extensao.trimmed().isEmpty() || !l.profundidade.trimmed().isEmpty() || !l.diametro.trimmed().isEmpty() ||
            l.material)
            return false;
    return true;
}

} // namespace rq::baixa
