// A window's hold (db::Reserva) is no guarantee by its flag: a lease lapses
// unseen until the hold's next renewal, so `ativa()` may still say true
// after another workstation took the row and saved it. A save is sound only
// where the layer re-reads through the hold inside its transaction
// (releParaGravar with the hold as `propria`, releTomadas, Retrato with it)
// and a window learns of a loss through `aoPerder`. This fails when code of
// src/ outside the layer reads the flag, or a function that only hands it on
// (`bool seguraOS() const { return r_ && r_->ativa(); }`, whose callers are
// then read the same), anywhere not listed below as sound; and when a class
// keeps a hold as a member without telling its loss (aoPerder on it, or on
// the local it is moved from).
#include "fontes_sql.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Aceito {
    const char *arquivo; // from the tree's root
    const char *bandeira; // "ativa", a function handing it on, or a member
    const char *porque;
};

// Uses of the flag known to be sound, each with its reason. A use the save
// itself does not depend on (a button, a test's accessor), or one followed
// by a save that re-reads through the hold, is sound; a write decided by the
// flag alone is not.
const Aceito kFlagsAceitos[] = {
    {"src/registers/janelacadastro.cpp", "temLinha",
     "a row loaded; registers::altera/exclui re-read through the hold (releTomadas) in their transaction"},
    {"src/registers/frmcadveiculo.cpp", "temLinha",
     "how a box is read and the audit's words; the save is JanelaCadastro's"},
    {"src/registers/frmcadtiporequerimento.cpp", "temLinha",
     "which tab follows a delete, and a column's default; the save is JanelaCadastro's"},
    {"src/registers/frmcadtiporequerimento_os.cpp", "temLinha",
     "a row loaded; the group's write re-reads through the hold (releTomadas) in its transaction"},
    {"src/registers/frmcadtiporequerimentogrupoimpos.cpp", "temLinha", "how many digits a box takes"},
    {"src/registers/frmcadlogradouro.cpp", "segurando",
     "a row loaded; its save and delete are registers::altera/exclui, which re-read through the hold"},
    {"src/requests/misc/frmrequerimentosdiversos_carga.cpp", "seguraRequerimento",
     "a request loaded; the save re-reads it through the hold (ReleRequerimentoParaAlterar with propria)"},
    {"src/documents/protocol/frmprotocolo.cpp", "ativa",
     "whether to take the hold again before an edit; the save re-reads through it (AtualizaProtocolo, propria)"},
    {"src/orders/issue/frmos_impressao.cpp", "ativa",
     "read right after the re-read through the hold (releParaGravar with propria) in the transaction that writes or "
     "reads Temporario3, which finds a loss"},
};

// Holds kept as members whose loss the program's own box tells (the default
// of Reserva::defineAvisoPerda): locks that serialise a print, a queue or a
// file over a control row, taken and given up within one action, with no
// clerk's edit riding on them.
const Aceito kMembrosAceitos[] = {
    {"src/orders/direct/frmos_revelia.h", "travaRemota_", "the remote queue's lock, given up within the save"},
    {"src/orders/supervision/frmimprimedadostecnicos.h", "req2_", "a print's lock on a temporary table"},
    {"src/orders/supervision/frmimprimedadostecnicos.h", "req3_", "a print's lock on a temporary table"},
    {"src/orders/returns/frmos_baixa_reqremoto.h", "trava_", "the remote returns' lock"},
    {"src/web/window/frmlancamentoreqvialink.h", "dealEntregue_", "the delivery claim, written through Reserva::grava"},
    {"src/network/manoeuvres/frmcadmanobra_listagem.h", "trava_", "a print's lock on a temporary table"},
    {"src/network/gis/frmexibepelvora.h", "bloqueio_", "a print's lock on a temporary table"},
    {"src/registers/frmimplogradouro.h", "bloqueio_", "a print's lock on a temporary table"},
    {"src/registers/frmcadpre_orcamento.h", "bloqueio_", "a print's lock on a temporary table"},
    {"src/transfer/relatoriotransf.h", "bloqueio_", "a print's lock on a temporary table"},
    {"src/transfer/transferencia.h", "bloqueio_", "the transfer's lock on its control row"},
    {"src/messages/envio.cpp", "reservaFila_", "the sending queue's row, held by the sender while it sends"},
    {"src/messages/envio.cpp", "trava_", "the sender's lock"},
    {"src/requests/misc/frmrequerimentosdiversos.h", "bloqueioReq5_", "a print's lock on a temporary table"},
    {"src/requests/registration/frmalteracaocadastral_integ.h", "bloqueioReq5_", "a print's lock on a temporary table"},
    {"src/requests/registration/altcad_leitura.h", "reserva",
     "the load's hand-over to the window, which tells the loss of what it keeps"},
};

// The text with its comments blanked (lines and offsets kept).
QString semComentarios(const QString &src)
{
    QString out = src;
    for (int i = 0; i < out.size(); ++i) {
        if (out[i] == '"') {
            for (++i; i < out.size() && out[i] != '"' && out[i] != '\n'; ++i)
                if (out[i] == '\\')
                    ++i;
        } else if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            for (; i < out.size() && out[i] != '\n'; ++i)
                out[i] = ' ';
        } else if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            for (; i + 1 < out.size() && !(out[i] == '*' && out[i + 1] == '/'); ++i)
                if (out[i] != '\n')
                    out[i] = ' ';
        }
    }
    return out;
}

int linhaDe(const QString &src, qsizetype pos) { return int(src.left(pos).count('\n')) + 1; }

bool daCamada(const QString &arquivo) { return arquivo.startsWith("src/platform/db/"); }

// "file|flag" of each entry of a list above.
template <std::size_t N>
QSet<QString> chaves(const Aceito (&lista)[N])
{
    QSet<QString> out;
    for (const Aceito &a : lista)
        out << QString(a.arquivo) + "|" + a.bandeira;
    return out;
}

// Each source outside the layer, its comments blanked.
void paraCadaForaDaCamada(const QMap<QString, QString> &fontes,
                          const std::function<void(const QString &arquivo, const QString &src)> &fn)
{
    for (auto it = fontes.cbegin(); it != fontes.cend(); ++it)
        if (!daCamada(it.key()))
            fn(it.key(), semComentarios(it.value()));
}

// A function whose body only returns an expression of the flag.
const QRegularExpression &repasse()
{
    static const QRegularExpression re(
        R"re(\b(\w+)\s*\(\s*\)\s*const\s*\{\s*return\s+[^;{}]*(?:\.|->)ativa\(\)[^;{}]*;\s*\})re");
    return re;
}

// What the sources `fontes` (path -> text) use the flag for outside the
// layer and the list above: "file:line: flag".
QStringList usosDaBandeira(const QMap<QString, QString> &fontes)
{
    QSet<QString> repassam;
    paraCadaForaDaCamada(fontes, [&](const QString &, const QString &src) {
        for (auto m = repasse().globalMatch(src); m.hasNext();)
            repassam << m.next().captured(1);
    });
    const QSet<QString> aceitos = chaves(kFlagsAceitos);
    QStringList out;
    paraCadaForaDaCamada(fontes, [&](const QString &arquivo, const QString &src) {
        // The spans of the functions that hand the flag on are read at their callers.
        QVector<std::pair<qsizetype, qsizetype>> repasses;
        for (auto m = repasse().globalMatch(src); m.hasNext();) {
            const auto r = m.next();
            repasses.append({r.capturedStart(), r.capturedEnd()});
        }
        const auto dentroDeRepasse = [&](qsizetype p) {
            return std::any_of(repasses.cbegin(), repasses.cend(),
                               [p](const auto &s) { return p >= s.first && p < s.second; });
        };
        const auto anota = [&](const QString &bandeira, qsizetype p) {
            if (!dentroDeRepasse(p) && !aceitos.contains(arquivo + "|" + bandeira))
                out << QString("%1:%2: %3").arg(arquivo).arg(linhaDe(src, p)).arg(bandeira);
        };
        static const QRegularExpression ativa(R"re((?:\.|->)ativa\(\))re");
        for (auto m = ativa.globalMatch(src); m.hasNext();)
            anota("ativa", m.next().capturedStart());
        for (const QString &nome : repassam) {
            // A call, not the declaration or the definition (`bool nome() const`).
            const QRegularExpression chamada(R"re((?<![\w:])(?<!bool )\b)re" + nome + R"re(\(\)(?!\s*const\b))re");
            for (auto m = chamada.globalMatch(src); m.hasNext();)
                anota(nome, m.next().capturedStart());
        }
    });
    out.sort();
    return out;
}

// The members holding a db::Reserva whose loss nothing tells: "file: name".
// A member's class is read in the files of its folder named as its own
// file's stem (frmos_revelia.h: frmos_revelia*.cpp).
QStringList membrosSemAviso(const QMap<QString, QString> &fontes)
{
    static const QRegularExpression membro(R"re((?:std::)?unique_ptr<\s*db::Reserva\s*>\s+(\w+(?:\s*,\s*\w+)*)\s*;)re");
    static const QRegularExpression aviso(R"re(\b(\w+)\s*(?:->|\.)\s*aoPerder\s*\()re");
    static const QRegularExpression movido(R"re(\b(\w+)\s*=\s*std::move\(\s*(\w+)\s*\))re");
    static const QRegularExpression laco(R"re(for\s*\(\s*[\w:]+\s*\*\s*(\w+)\s*:\s*\{([^}]*)\}\s*\))re");
    const QSet<QString> aceitos = chaves(kMembrosAceitos);
    QStringList out;
    paraCadaForaDaCamada(fontes, [&](const QString &arquivo, const QString &src) {
        const int barra = int(arquivo.lastIndexOf('/'));
        const QString pasta = arquivo.left(barra + 1);
        const QString raiz = arquivo.mid(barra + 1).section('.', 0, 0);
        QString familia;
        for (auto f = fontes.cbegin(); f != fontes.cend(); ++f)
            if (f.key().startsWith(pasta + raiz) && !f.key().mid(barra + 1).contains('/'))
                familia += semComentarios(f.value()) + "\n";
        QSet<QString> avisados;
        for (auto m = aviso.globalMatch(familia); m.hasNext();)
            avisados << m.next().captured(1);
        // A loop over several holds telling each.
        for (auto m = laco.globalMatch(familia); m.hasNext();) {
            const auto l = m.next();
            const QString corpo = familia.mid(l.capturedEnd(), 400);
            if (QRegularExpression(R"re(\b)re" + l.captured(1) + R"re(\s*->\s*aoPerder\s*\()re").match(corpo).hasMatch())
                for (const QString &n : l.captured(2).split(','))
                    avisados << n.trimmed().section('.', 0, 0).section('-', 0, 0).remove('&').trimmed();
        }
        for (bool mudou = true; mudou;) {
            mudou = false;
            for (auto m = movido.globalMatch(familia); m.hasNext();) {
                const auto mv = m.next();
                if (avisados.contains(mv.captured(2)) && !avisados.contains(mv.captured(1))) {
                    avisados << mv.captured(1);
                    mudou = true;
                }
            }
        }
        for (auto m = membro.globalMatch(src); m.hasNext();)
            for (const QString &n : m.next().captured(1).split(',')) {
                const QString nome = n.trimmed();
                // In a source file a member by its name (a local lives within one action).
                const bool deClasse = arquivo.endsWith(".h") || nome.endsWith('_');
                if (deClasse && !avisados.contains(nome) && !aceitos.contains(arquivo + "|" + nome))
                    out << arquivo + ": " + nome;
            }
    });
    out.sort();
    return out;
}

QMap<QString, QString> fontesDoPrograma()
{
    QMap<QString, QString> out;
    rqtest::paraCadaFonte([&](const QString &arquivo, const QString &texto) { out.insert(arquivo, texto); });
    return out;
}

} // namespace

TEST(ReservasJanelas, NoCodeTrustsAHoldsFlagAndEveryKeptHoldTellsItsLoss)
{
    const QMap<QString, QString> fontes = fontesDoPrograma();
    ASSERT_TRUE(fontes.contains("src/platform/db/reserva.h")) << "the sources were not read";
    const QStringList usos = usosDaBandeira(fontes);
    EXPECT_TRUE(usos.isEmpty()) << "a hold's flag decides here (re-read through the hold in the save, or list "
                                   "the use as sound with its reason):\n"
                                << usos.join("\n").toStdString();
    const QStringList membros = membrosSemAviso(fontes);
    EXPECT_TRUE(membros.isEmpty()) << "a hold kept without telling its loss (aoPerder):\n"
                                   << membros.join("\n").toStdString();
}

TEST(ReservasJanelas, APlantedTrustOrAnUntoldHoldIsFound)
{
    const struct {
        const char *nome;
        QMap<QString, QString> fontes;
        QStringList usos, membros;
    } casos[] = {
        {"a save decided by the flag",
         {{"src/a/frmx.cpp", "void X::grava() {\n if (r_->ativa())\n  c.exec(\"UPDATE T SET a = 1\");\n}"}},
         {"src/a/frmx.cpp:2: ativa"},
         {}},
        {"a function handing the flag on, and its caller",
         {{"src/a/frmx.h", "class X {\n bool segura() const { return r_ && r_->ativa(); }\n};"},
          {"src/a/frmx.cpp", "void X::grava() {\n if (!segura())\n  return;\n escreve();\n}"}},
         {"src/a/frmx.cpp:2: segura"},
         {}},
        {"a definition out of its class is read at its callers only",
         {{"src/a/frmx.cpp", "bool X::segura() const\n{\n return r_ && r_->ativa();\n}\nvoid X::f() { segura(); }"}},
         {"src/a/frmx.cpp:5: segura"},
         {}},
        {"a comment and the layer are not uses",
         {{"src/a/frmx.cpp", "// once r_->ativa() was trusted here\n"},
          {"src/platform/db/reserva.cpp", "if (r.ativa()) renova();"}},
         {},
         {}},
        {"a member told of its loss, directly, through a local and in a loop",
         {{"src/a/frmx.h", "class X { std::unique_ptr<db::Reserva> a_, b_, c_; };"},
          {"src/a/frmx_carga.cpp", "a_->aoPerder(f);\nauto r = std::make_unique<db::Reserva>(c);\nr->aoPerder(f);\n"
                                   "b_ = std::move(r);\nfor (db::Reserva *h : {c_.get()})\n h->aoPerder(f);\n"}},
         {},
         {}},
        {"a member nobody tells",
         {{"src/a/frmx.h", "class X { std::unique_ptr<db::Reserva> a_, b_; };"},
          {"src/a/frmx.cpp", "a_->aoPerder(f);\nstd::unique_ptr<db::Reserva> trava;\n"},
          {"src/a/outra.cpp", "b_->aoPerder(f);\n"},
          {"src/a/fila.cpp", "class F {\n std::unique_ptr<db::Reserva> fila_;\n};"}},
         {},
         {"src/a/fila.cpp: fila_", "src/a/frmx.h: b_"}},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(usosDaBandeira(c.fontes), c.usos) << c.nome;
        EXPECT_EQ(membrosSemAviso(c.fontes), c.membros) << c.nome;
    }
}
