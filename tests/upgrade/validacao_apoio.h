#pragma once
// A fresh pair whose suite folder is the test's own, with the log's clock
// fixed, and the log read back as text.

#include "common/estado/estado.h"
#include "common/caixa.h"
#include "upgrade/catalogo.h"
#include "upgrade/operacoes.h"
#include "upgrade/validacao.h"
#include "upgrade/verificacao.h"
#include "harness/fixture.h"

#include <QFile>
#include <QStringDecoder>
#include <functional>

namespace rqtest {

class ValidacaoTeste : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        rq::estado().DirExe_Vandrel = dir.path();
        rq::estado().vSis = 0;
        upgrade::teste::defineRelogioLog([] { return momento(); });
    }
    void TearDown() override
    {
        upgrade::teste::defineRelogioLog({});
        BancoTeste::TearDown();
    }
    static QDateTime momento() { return QDateTime(QDate(2026, 2, 3), QTime(14, 5, 9)); }
    // The log's lines, decoded from Windows-1252, without their CR LF.
    QStringList linhasLog() const
    {
        QFile f(upgrade::caminhoLogConversao());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString texto = QStringDecoder("windows-1252").decode(f.readAll());
        if (texto.endsWith("\r\n"))
            texto.chop(2);
        return texto.isEmpty() ? QStringList() : texto.split("\r\n");
    }

public: // used by the cases' damage
    db::Connection &conexao(int tipo) { return tipo == 0 ? contas() : req(); }
    static schema::Banco banco(int tipo) { return tipo == 0 ? schema::Banco::Contas : schema::Banco::Requerim; }
    static const schema::Tabela &definicao(int tipo, const QString &tabela)
    {
        const schema::Tabela *t = schema::registro().busca(banco(tipo), tabela);
        if (!t)
            throw std::runtime_error(("sem tabela no registro: " + tabela).toStdString());
        return *t;
    }

    // One row in every table whose columns the check asks values of, each
    // column at its full width (so no reading is short).
    void preenche(int tipo, int versao)
    {
        QStringList &feitas = preenchidas_[tipo];
        for (const upgrade::Verificacao &v : tipo == 0 ? upgrade::verificacoesContas() : upgrade::verificacoesRequerim()) {
            if (v.versao != versao)
                continue;
            for (const upgrade::Grupo &g : v.grupos)
                for (const upgrade::TesteValidacao &t : g.testes)
                    if ((t.valores || t.tipo == upgrade::TipoTeste::Comprimento) && !feitas.contains(t.tabela)) {
                        feitas << t.tabela;
                        linhaCheia(tipo, t.tabela);
                    }
        }
    }
    // Text columns at the width the database declares now.
    void linhaCheia(int tipo, const QString &tabela)
    {
        const schema::Tabela &t = definicao(tipo, tabela);
        const auto lida = upgrade::leTabela(conexao(tipo), t.nome);
        QStringList cols, marcas;
        db::Binds b;
        for (const schema::Coluna &c : t.colunas) {
            const upgrade::ColunaLida *l = lida ? lida->coluna(c.nome) : nullptr;
            if (!l)
                continue;
            const int largura = l->tipoModelo ? l->tipoModelo->tamanho : c.tipo.tamanho;
            QVariant v;
            switch (c.tipo.kind) {
            case schema::Kind::Identity: continue;
            case schema::Kind::Char:
            case schema::Kind::VarChar: v = QString("1").repeated(largura > 0 ? largura : 20); break;
            case schema::Kind::Text: v = QString("1").repeated(20); break;
            case schema::Kind::DateTime: v = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); break;
            case schema::Kind::Binary: v = QByteArray("1"); break;
            default: v = 1; break;
            }
            cols << c.nome;
            marcas << "?";
            b << v;
        }
        conexao(tipo).exec("INSERT INTO " + t.nome + " (" + cols.join(", ") + ") VALUES (" + marcas.join(", ") + ")", b);
    }

    // Damage of the cases: one object removed, narrowed or emptied.
    upgrade::Contexto contexto(int tipo) { return {conexao(tipo), nullptr, tipo == 0 ? "CONTAS" : "REQUERIM", true}; }
    void removeTabela(int tipo, const QString &tabela)
    {
        upgrade::Contexto x = contexto(tipo);
        upgrade::apagaTabela(definicao(tipo, tabela))->executa(x);
    }
    void removeVisao(int tipo, const QString &visao)
    {
        upgrade::Contexto x = contexto(tipo);
        upgrade::apagaVisao(banco(tipo), visao)->executa(x);
    }
    // The views that read the table, readers of readers first.
    void removeVisoesDe(int tipo, const QString &tabela)
    {
        for (const upgrade::ObjetoLido &v : upgrade::visoesDependentes(conexao(tipo), tabela))
            conexao(tipo).exec("DROP VIEW " + v.nome);
    }
    void removeColuna(int tipo, const QString &tabela, const QString &coluna)
    {
        const schema::Tabela &t = definicao(tipo, tabela);
        QVector<schema::Indice> indices;
        for (const schema::Indice &i : t.indices)
            if (i.colunas.contains(coluna, Qt::CaseInsensitive))
                indices << i;
        upgrade::Contexto x = contexto(tipo);
        upgrade::removeColuna(t.nome, *t.coluna(coluna), indices)->executa(x);
    }
    void mudaTipo(int tipo, const QString &tabela, const QString &coluna, schema::Tipo novo)
    {
        const schema::Tabela &t = definicao(tipo, tabela);
        schema::Coluna nova = *t.coluna(coluna);
        nova.tipo = novo;
        upgrade::Contexto x = contexto(tipo);
        upgrade::alteraColuna(t.nome, nova, *t.coluna(coluna))->executa(x);
    }
    void esvazia(int tipo, const QString &tabela) { conexao(tipo).exec("DELETE FROM " + tabela); }

    // Every check of the kind on a database holding every tested object with
    // values: no line, no box, every answer true.
    void confereCompleto(int tipo)
    {
        const auto &todas = tipo == 0 ? upgrade::verificacoesContas() : upgrade::verificacoesRequerim();
        for (const upgrade::Verificacao &v : todas)
            preenche(tipo, v.versao);
        caixa::Roteiro r;
        for (const upgrade::Verificacao &v : todas)
            EXPECT_TRUE(upgrade::Valida_Conversao(std::uint8_t(tipo), v.versao)) << v.versao;
        EXPECT_EQ(linhasLog().join("\n").toStdString(), "");
        EXPECT_EQ(r.quantas(), 0) << r.textos().join("\n").toStdString();
    }

private:
    QStringList preenchidas_[2];
};

// One case of a table of checks: the damage done to a database that holds
// every tested object (with values), the lines logged (table and message)
// and the dispatcher's answer.
struct CasoValidacao {
    const char *nome;
    int tipo, versao;
    std::function<void(ValidacaoTeste &)> prepara;
    QVector<QPair<QString, QString>> linhas;
    bool resposta;
    QString caixa; // the start of the box's text; empty: no box
};

// The reminder work table as 2.9.40 left it: the bar-code lines (whose
// names also begin with LINHA) came with later blocks.
inline void reaviso2940(ValidacaoTeste &t)
{
    for (const char *sufixo : {"_01", "_02"})
        for (int i = 1; i <= 5; ++i)
            t.removeColuna(0, "TEMPORARIO_REAVISO", QString("LINHADIGITAVELBLOCO%1%2").arg(i, 2, 10, QChar('0')).arg(sufixo));
}

// RECAD_ROTA as 4.0.07 made it (6.0.00 drops it again).
inline void criaRecadRota4007(db::Connection &c)
{
    c.exec("CREATE TABLE RECAD_ROTA (num_arq INTEGER NOT NULL, ano_arq INTEGER NOT NULL)");
}
inline void recad4007(ValidacaoTeste &t) { criaRecadRota4007(t.conexao(0)); }

// ROTA_LEITURA's telemetry mark as 5.0.04 made it (5.0.05 drops it again).
inline void criaTelemetriaRota5004(db::Connection &c)
{
    c.exec("ALTER TABLE ROTA_LEITURA ADD telemetria VARCHAR(1) NOT NULL DEFAULT 'N'");
}
inline void rotaLeitura5004(ValidacaoTeste &t) { criaTelemetriaRota5004(t.conexao(0)); }

inline std::string nomeCaso(const ::testing::TestParamInfo<CasoValidacao> &i) { return i.param.nome; }

class TabelaValidacao : public ValidacaoTeste, public ::testing::WithParamInterface<CasoValidacao> {
protected:
    void confere()
    {
        const CasoValidacao &c = GetParam();
        preenche(c.tipo, c.versao);
        if (c.prepara)
            c.prepara(*this);
        caixa::Roteiro r;
        EXPECT_EQ(upgrade::Valida_Conversao(std::uint8_t(c.tipo), std::int16_t(c.versao)), c.resposta);
        QStringList esperadas, lidas;
        for (const auto &l : c.linhas)
            esperadas << upgrade::textoVersao(std::int16_t(c.versao)) + " | " + l.first.leftJustified(50) + " | " + l.second;
        for (const QString &l : linhasLog())
            lidas << l.mid(55);
        EXPECT_EQ(lidas.join("\n").toStdString(), esperadas.join("\n").toStdString());
        if (c.caixa.isEmpty()) {
            EXPECT_EQ(r.quantas(), 0) << r.textos().join("\n").toStdString();
        } else {
            ASSERT_EQ(r.quantas(), 1);
            EXPECT_TRUE(r.ultima().texto.startsWith(c.caixa)) << r.ultima().texto.toStdString();
            EXPECT_EQ(r.ultima().titulo, "Controle de Bloqueio");
            EXPECT_EQ(r.ultima().estilo, caixa::Critico);
        }
    }
};

} // namespace rqtest
