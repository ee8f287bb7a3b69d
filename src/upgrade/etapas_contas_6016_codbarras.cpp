// The slips written before their bar-code columns: each open slip of positive
// value gets its registered-slip number and its payment codes, once per
// database. No block runs it; it is looked up by name like the others.
#include "upgrade/etapas_contas_6013_apoio.h"
#include "common/boleto.h"
#include "common/estado/estado.h"

#include <QLocale>
#include <optional>

namespace upgrade {

using namespace b6013;

namespace {

const char *const kNome = "cc6016_AtualizaDados_CodBarras";
const char *const kL = "Erro ao atualizar dados de Código de Barras (Versão 6.0.16). ";

// One slip table: its columns under the names the fill reads, and its key.
struct FonteGuias {
    const char *rotulo;
    bool requerimento; // the request database's table
    const char *tabela;
    const char *valores;
    const char *chave[4];
};

const FonteGuias kFontes[] = {
    {"Espelho_Conta", false, "Espelho_conta",
     "0 AS vvTipo, 0 AS vvIndice, c.Cod_ligacao AS vvNumGuia, c.data_ref AS vvDataRef, c.Valor_conta AS vvValor, "
     "c.dv_guia AS vvDvGuia, c.dt_emissao AS vvEmissao",
     {"cod_ligacao", "data_ref", "tipo_conta", "indice_conta"}},
    {"DA_Espelho_Conta", false, "DA_Espelho_conta",
     "c.TipoCTA AS vvTipo, c.Indice AS vvIndice, c.Cod_ligacao AS vvNumGuia, c.data_proc AS vvDataRef, c.Valor AS vvValor, "
     "c.dv_guia AS vvDvGuia, c.dt_emissao AS vvEmissao",
     {"Cod_ligacao", "data_proc", "TipoCta", "Indice"}},
    {"ContaArraste", false, "ContaArraste",
     "c.Tipo AS vvTipo, c.Indice AS vvIndice, c.Cod_ligacao AS vvNumGuia, c.data_proc AS vvDataRef, "
     "c.vr_contaarraste AS vvValor, c.dv_contaarraste AS vvDvGuia, c.dt_emissao AS vvEmissao",
     {"Cod_ligacao", "data_proc", "tipo", "Indice"}},
    // A request slip was issued on its request's date (its due date without one).
    {"Espelho_Conta[REQ]", true, "Espelho_conta",
     "c.Tipo AS vvTipo, c.Indice AS vvIndice, c.num_requerimento AS vvNumGuia, c.data_ref_requerimento AS vvDataRef, "
     "c.valor AS vvValor, c.dv_guia AS vvDvGuia, COALESCE((SELECT r.data_requerimento FROM %1 r WHERE "
     "r.num_requerimento = c.num_requerimento AND r.data_ref_requerimento = c.data_ref_requerimento LIMIT 1), c.dt_venc) "
     "AS vvEmissao",
     {"num_requerimento", "data_ref_requerimento", "Tipo", "Indice"}},
};

// The base date of the due-date factor: a bank slip due earlier has no code.
const QDate kBaseFator(1997, 10, 7);

// Stored texts are never NULL (the columns default to '').
QString guardado(const QString &s) { return s.isNull() ? QString("") : s.trimmed(); }

class PreencheGuias {
public:
    PreencheGuias(db::Connection &c, const QString &banco) : c_(c), banco_(banco)
    {
        const QString registro = le("CONTROLE", 27).trimmed();
        boleto_ = (registro.isEmpty() ? QString("N") : registro) == "S";
        if (boleto_)
            cedente_ = rq::Busca_Cedente(0, 0, &c);
    }

    void fonte(int n)
    {
        const FonteGuias &f = kFontes[n];
        const rq::Estado &e = rq::estado();
        const QString base = f.requerimento ? e.NomeBancodeDados_Requerimento.trimmed() : QString();
        const QString tabela = f.requerimento ? c_.tableName(base, f.tabela) : QString(f.tabela);
        QString valores = f.valores;
        if (f.requerimento)
            valores = valores.arg(c_.tableName(base, "requerimento"));
        const QString de = " FROM " + tabela + " c WHERE LENGTH(TRIM(c.numCodBarras)) = 0";
        const qint64 total = c_.scalar("SELECT COUNT(*)" + de).toLongLong();
        const db::Rows linhas = c_.query("SELECT " + valores + ", c.Dt_venc AS vvVenc, c.GuiaCodBarras AS vvGuiaCodBarras, "
                                         "c.Situacao AS vvSituacao, c." + QString(f.chave[0]) + ", c." + f.chave[1] + ", c." +
                                         f.chave[2] + ", c." + f.chave[3] + de);
        const QString onde = QString(" WHERE %1 = ? AND %2 = ? AND %3 = ? AND %4 = ?")
                                 .arg(f.chave[0], f.chave[1], f.chave[2], f.chave[3]);
        qint64 k = 0;
        for (const db::Row &r : linhas) {
            mostraStatus(QString::fromUtf8("6.0.16 %1 - Atualizando dados de Cód Barras:\r\nAtualizando %2/04 (%3) - %4%")
                             .arg(banco_, QString::number(n + 1).rightJustified(2, '0'), f.rotulo,
                                  QLocale().toString(double(++k) * 100.0 / double(qMax<qint64>(total, 1)), 'f', 2)));
            QStringList colunas;
            db::Binds binds;
            guia(r, colunas, binds);
            if (colunas.isEmpty())
                continue;
            for (int i = 0; i < 4; ++i)
                binds << r.at(r.size() - 4 + i);
            c_.exec("UPDATE " + tabela + " SET " + colunas.join(" = ?, ") + " = ?" + onde, binds);
        }
    }

private:
    // What one slip row gets: the columns to write and their values.
    void guia(const db::Row &r, QStringList &colunas, db::Binds &binds)
    {
        rq::DadosFichaComp g = rq::Limpa_DadosFichaComp();
        g.ValorGuia = db::Dinheiro::deVariant(r.value("vvValor"));
        if (!(g.ValorGuia > db::Dinheiro()))
            return;
        g.Tipo = int(r.integer("vvTipo"));
        g.Indice = int(r.integer("vvIndice"));
        g.Num_guia = int(r.integer("vvNumGuia"));
        g.Data_ref = r.text("vvDataRef").trimmed();
        g.dv_guia = int(r.integer("vvDvGuia"));
        g.DataEmissao = r.dateTime("vvEmissao").date();
        g.DataVencimento = r.dateTime("vvVenc").date();
        g.GuiaCodBarras = r.text("vvGuiaCodBarras").trimmed();
        if (g.GuiaCodBarras.isEmpty()) {
            // A failure the registration reported leaves the number empty.
            g.GuiaCodBarras = rq::Registra_GuiaComRegistro(g, &c_).trimmed();
            if (!g.GuiaCodBarras.isEmpty()) {
                colunas << "GuiaCodBarras";
                binds << g.GuiaCodBarras;
            }
        }
        if (r.text("vvSituacao") != "0")
            return;
        if (!boleto_) {
            const rq::DadosCodigoBarras cb = rq::Gera_CodigoBarrasArrecadacao(g, &c_);
            if (cb.CodigoBarras.isEmpty())
                return;
            colunas << "numCodBarras" << "numCodBarrasImpressao" << "linhaDigitavelBloco01" << "linhaDigitavelBloco02"
                    << "linhaDigitavelBloco03" << "linhaDigitavelBloco04";
            for (const QString &v : {cb.CodigoBarras, cb.LinhaDigitavel, cb.Bloco01, cb.Bloco02, cb.Bloco03, cb.Bloco04})
                binds << guardado(v);
            return;
        }
        // Banks 237 and 756 number the slip from its registered number.
        if (g.DataVencimento < kBaseFator || g.GuiaCodBarras.isEmpty())
            return;
        const QString nosso = guardado(rq::Gera_NossoNumero(g, cedente_, &c_));
        const QString codigo = guardado(rq::Gera_CodigoBarrasFichaComp(g, cedente_, nosso));
        // A bank or cedente the layout cannot take leaves the slip for a later run.
        if (codigo.isEmpty())
            return;
        QString semX = codigo;
        const QString geral = guardado(rq::Monta_LinhaDigitavelCampo4(semX));
        const QString impressao = codigo.contains('X') ? QString(codigo).replace("X", geral) : codigo.left(4) + geral + codigo.mid(4);
        colunas << "nossoNumero" << "numCodBarras" << "numCodBarrasImpressao" << "linhaDigitavelBloco01" << "linhaDigitavelBloco02"
                << "linhaDigitavelBloco03" << "linhaDigitavelBloco04" << "linhaDigitavelBloco05";
        binds << nosso << semX << impressao << guardado(rq::Monta_LinhaDigitavelCampo1(codigo))
              << guardado(rq::Monta_LinhaDigitavelCampo2(codigo, nosso)) << guardado(rq::Monta_LinhaDigitavelCampo3(codigo, nosso))
              << geral << guardado(rq::Monta_FatorVencimentoValor(g));
    }

    db::Connection &c_;
    QString banco_;
    bool boleto_ = false;
    rq::DadosCedente cedente_;
};

// Without a counter row every slip would keep an empty registered number.
void exigeSequencial(db::Connection &c)
{
    const QString t = c.tableName(rq::estado().NomeBancodeDados_Contas, "sequencial_contas");
    if (!c.scalar("SELECT 1 FROM " + t + " LIMIT 1").isValid())
        throw db::Error(db::ErrorKind::Other,
                        QString::fromUtf8("A tabela Sequencial_contas não tem linha: as guias ficariam sem número de registro."));
}

void atualizaCodBarras(int &flag, int modo, const QString &banco)
{
    if (le("CONTROLE_INDEX", 16).trimmed() == "S")
        return;
    db::Connection &c = cc();
    const Passo p = passo(kNome, "6.0.16 ", " - Atualizando dados de Cód Barras", kL);
    bool pode = false;
    Corpo inicio;
    inicio.instrucoes << Instrucao{[&] {
        exigeSequencial(c);
        pode = true;
    }, {}};
    executaPasso(p, inicio, flag, modo, banco, c);
    if (flag != 0 || !pode)
        return;

    // A source that failed (answered Yes) keeps the flag unwritten, so a
    // later run goes over its slips again.
    int feitas = 0;
    std::optional<PreencheGuias> pr;
    Corpo corpo;
    corpo.instrucoes << Instrucao{[&] { pr.emplace(c, banco); }, {}};
    for (int n = 0; n < int(std::size(kFontes)); ++n)
        corpo.instrucoes << Instrucao{[&, n] {
            if (!pr)
                return;
            pr->fonte(n);
            ++feitas;
        }, {}};
    corpo.instrucoes << Instrucao{[&] {
        if (feitas == int(std::size(kFontes)))
            grava("CONTROLE_INDEX", 16, "S");
    }, {}};
    executaPasso(Passo{p.nome, {}, {}, p.L, p.L2, p.tratador}, corpo, flag, modo, banco, c);
}

} // namespace

void etapas6016CodBarras(QHash<QString, Etapa> &r)
{
    r.insert(kNome, atualizaCodBarras);
}

} // namespace upgrade
