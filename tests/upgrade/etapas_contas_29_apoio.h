#pragma once
// An accounts database as it stood before the steps of 2.9.10 to 3.5.17, and
// the means to run those steps on it as the driver does (each in a block's
// transaction) and to read back what they left.
#include "common/caixa.h"
#include "common/controletelas.h"
#include "upgrade/catalogo.h"
#include "upgrade/comparador.h"
#include "upgrade/conversao.h"
#include "upgrade/conversao_interna.h"
#include "upgrade/etapas_contas_29.h"
#include "upgrade/linhabase.h"
#include "upgrade/validacao.h"
#include "harness/caixa_em_transacao.h"
#include "harness/fixture.h"

#include <QFile>

namespace rqtest29 {

using namespace upgrade;

class EtapasContas29 : public rqtest::BancoTeste {
    rqtest::CaixaEmTransacaoPermitida permitida{"an upgrade block shows its step's box inside its own transaction"};

protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        rq::estado().DirExe_Vandrel = dir.path();
        base = dobra(linhaBase(schema::Banco::Contas), cadeia(schema::Banco::Contas), "2.9.9");
        // The registry knows the debt inclusions only by the columns 3.4.01 adds; the steps read their debt.
        if (schema::Tabela *inclusao = base.tabela("DA_INCLUSAO"); inclusao->colunas.isEmpty())
            inclusao->colunas << schema::Coluna{"Num_DivAtiva", schema::Int(), false, {}};
        // The bar-code lines of the notices came with 6.0.15; the 2.9.40 check reads every "LINHA" column.
        schema::Tabela *reaviso = base.tabela("temporario_reaviso");
        for (int i = int(reaviso->colunas.size()) - 1; i >= 0; --i)
            if (reaviso->colunas[i].nome.startsWith("linhaDigitavelBloco", Qt::CaseInsensitive))
                reaviso->colunas.removeAt(i);
        contas().close();
        schema::criaBancoVazio(params, "CONTAS");
        contas().open();
        montaBanco(contas(), base);
    }

    void TearDown() override
    {
        teste::defineRelogioEtapas({});
        BancoTeste::TearDown();
    }

    // One step in a block's transaction, kept when the flag stays 0.
    int roda(const QString &nome, int modo = 0, const QString &banco = "CONTAS")
    {
        const Etapa *e = procuraEtapa(nome);
        if (!e)
            throw std::runtime_error(("sem passo " + nome).toStdString());
        int flag = 0;
        db::Transaction bloco(contas());
        (*e)(flag, modo, banco);
        if (flag == 0)
            bloco.commit();
        return flag;
    }
    // Every step built here of the blocks up to `versao`, block by block;
    // with `valida`, each block's check after it.
    void rodaAte(const QString &versao, bool valida = false) { rodaEntre({}, versao, valida); }
    // The same for the blocks after `desde` (empty: from the first).
    void rodaEntre(const QString &desde, const QString &versao, bool valida = false)
    {
        const QStringList nossos = nomesEtapasContas29();
        // A service that tells its fiscal nature: otherwise 3.1.00 asks until it gets one.
        if (contas().query("SELECT 1 FROM servico").isEmpty())
            insere("servico", {{"cod_servico", 1}, {"tributado", "S"}});
        for (const LinhaCadeia &l : cadeiaContas()) {
            if (numeroConversao(l.versao) > numeroConversao(versao))
                break;
            if (!desde.isEmpty() && numeroConversao(l.versao) <= numeroConversao(desde))
                continue;
            for (const Item &i : l.passos)
                if (nossos.contains(i.nome)) {
                    SCOPED_TRACE(i.nome.toStdString());
                    ASSERT_EQ(roda(i.nome), 0) << roteiro.textos().join("\n").toStdString();
                } else if (obrasContas().contains(i.nome)) {
                    // The driver's own work among the steps (a setting).
                    int flag = 0;
                    ExecucaoCadeia ex{0, contas(), flag, 0, "CONTAS", obrasContas()};
                    obrasContas().value(i.nome)(ex);
                    ASSERT_EQ(flag, 0) << i.nome.toStdString();
                }
            if (valida && l.validacao > 0) {
                QFile::remove(caminhoLogConversao());
                EXPECT_TRUE(Valida_Conversao(0, std::int16_t(l.validacao))) << l.versao.toStdString() << "\n" << log().toStdString();
            }
        }
    }
    // A row with the values given; the other NOT NULL columns without a default get a neutral value.
    void insere(const QString &tabela, const QVector<QPair<QString, QVariant>> &valores)
    {
        const auto t = leTabela(contas(), tabela);
        ASSERT_TRUE(t.has_value()) << tabela.toStdString();
        QStringList nomes, marcas;
        db::Binds binds;
        auto dado = [&](const QString &n) {
            for (const auto &v : valores)
                if (mesmoNome(v.first, n))
                    return true;
            return false;
        };
        for (const auto &v : valores) {
            nomes << v.first;
            marcas << "?";
            binds << v.second;
        }
        for (const ColunaLida &c : t->colunas) {
            if (dado(c.nome) || !c.notNull || !c.padrao.isEmpty() || c.identidade)
                continue;
            nomes << c.nome;
            marcas << "?";
            const schema::Kind k = c.tipoModelo ? c.tipoModelo->kind : schema::Kind::VarChar;
            if (k == schema::Kind::VarChar || k == schema::Kind::Char || k == schema::Kind::Text)
                binds << QString("0");
            else if (k == schema::Kind::DateTime)
                binds << QDateTime(QDate(2000, 1, 1), QTime(0, 0));
            else if (k == schema::Kind::Binary)
                binds << QByteArray("x");
            else
                binds << 0;
        }
        contas().exec("INSERT INTO " + tabela + " (" + nomes.join(", ") + ") VALUES (" + marcas.join(", ") + ")", binds);
    }
    QString log() const
    {
        QFile f(caminhoLogConversao());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    QStringList coluna(const QString &sql, const db::Binds &b = {})
    {
        QStringList out;
        for (const db::Row &r : contas().query(sql, b)) {
            QStringList campos;
            for (int i = 0; i < r.size(); ++i)
                campos << (r.at(i).isNull() ? QString("NULL") : r.textAt(i));
            out << campos.join("|");
        }
        return out;
    }

    Modelo base;
    caixa::Roteiro roteiro;
};

inline QVector<QPair<QString, QVariant>> v(std::initializer_list<QPair<QString, QVariant>> l) { return l; }

} // namespace rqtest29
