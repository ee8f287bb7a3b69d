#include "orders/collector/reaviso_debitos.h"

#include "common/avisos.h"
#include "common/camposfixos.h"
#include "common/cedente.h"
#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/collector/codbarras_reaviso.h"
#include "orders/collector/vencimento_reaviso.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace rq::coletor {

namespace {

using fixo::Layout;
const auto TxR = fixo::Tipo::Texto;
const Layout kA17Reaviso{{1, 3, TxR}, {4, 15, TxR}, {19, 10, TxR}, {29, 12, TxR}, {41, 50, TxR}, {91, 17, TxR}};
const Layout kA18Reaviso{{1, 3, TxR}, {4, 15, TxR}, {19, 7, TxR}, {26, 10, TxR}, {36, 12, TxR}};

// One line of an order's debt records, sorted as campo01, valor06, campo02.
struct LinhaReaviso {
    QString tipo;     // "A17" or "A18"
    qint64 ligacao = 0;
    QString dataRef;  // the bill's month (A18)
    QString texto;
    QString nota;     // the notice identification (A17)
};

// Nine integer digits, a point, two decimals; longer integers keep their first digits.
QString valorReaviso(db::Dinheiro v)
{
    const QString t = v.arredondado(2).texto(2);
    const qsizetype ponto = t.indexOf('.');
    QString inteiro = t.left(ponto);
    inteiro = inteiro.size() >= 9 ? inteiro.left(9) : inteiro.rightJustified(9, '0');
    return inteiro + t.mid(ponto);
}

QString mesAnoReaviso(const QString &anoMes) { return anoMes.mid(4, 2) + "/" + anoMes.left(4); }

QString dataReaviso(const QDate &d) { return d.isValid() ? d.toString("dd/MM/yyyy") : QString(); }

// The order's lines in the file's order, in capitals.
void escreveLinhasReaviso(ContextoArquivo &ctx, QVector<LinhaReaviso> &linhas)
{
    std::stable_sort(linhas.begin(), linhas.end(), [](const LinhaReaviso &a, const LinhaReaviso &b) {
        if (a.tipo != b.tipo)
            return a.tipo < b.tipo;
        if (a.ligacao != b.ligacao)
            return a.ligacao < b.ligacao;
        return a.dataRef < b.dataRef;
    });
    for (const LinhaReaviso &l : linhas)
        ctx.linhas << l.texto.toUpper();
    linhas.clear();
}

QString controleContas(int indice)
{
    return LeGrava_ControleTelas(false, estado().Sistema_Contas, "CONTROLE", indice).trimmed().toUpper();
}

QString chaveOrdemReaviso(const LinhaTrabalho &o)
{
    return ChaveOSColetor(o.numOS, fixo::ValorNumerico(o.anoOS), fixo::ValorNumerico(o.dvOS));
}

// What the notice step of one send keeps.
struct PassoReaviso {
    PassoReaviso(ContextoArquivo &contexto, const OpcoesReaviso &opcoes) : ctx(contexto), op(opcoes) {}
    ContextoArquivo &ctx;
    const OpcoesReaviso &op;
    QString dataProc;      // "yyyymm" of vMesReferencia
    QString mesFatura;     // the month after, "yyyymm": the fee's bill
    QString controle113;
    bool controle148 = false, controle192 = false;
    int controle181 = 0;
    QDate hoje;
    VencimentoReaviso venc;
    int numeroA17 = 0, numeroA18 = 0;
    // The first notice of each connection made in this file (its index).
    QHash<qint32, int> listaReavisos;

    db::Connection &c() const { return ctx.c; }
    QString tc(const QString &t) const { return tabContas(ctx.c, t); }

    // The extra conditions on the bill (e.) of the panel's boxes.
    void condicaoDataRef(QString &sql, db::Binds &b) const
    {
        sql += " AND e.data_ref <= ?";
        b << op.DataRef2.mid(3, 4) + op.DataRef2.left(2);
    }
    void condicaoDias(QString &sql, db::Binds &b) const
    {
        sql += " AND e.dt_prorrog <= ?";
        b << op.vDataBaseEmissao.addDays(-op.DiasAtraso);
    }

    // ContaDebitosAbertos over the bills, or over the active-debt guides
    // (their month is data_proc; their due date stands for the extended one).
    bool contaDebitos(qint32 ligacao, int qual, int minimo, bool divida = false) const
    {
        QString sql;
        db::Binds b{ligacao, op.vDataBaseEmissao};
        if (!divida) {
            sql = "SELECT COUNT(*) FROM " + tc("Espelho_conta") +
                  " e WHERE e.cod_ligacao = ? AND e.situacao = '0' AND e.valor_conta > 0 AND e.dt_prorrog <= ?";
            if (qual == 1)
                condicaoDataRef(sql, b);
            else if (qual == 2)
                condicaoDias(sql, b);
        } else {
            sql = "SELECT COUNT(*) FROM " + tc("DA_ESPELHO_CONTA") +
                  " e WHERE e.cod_ligacao = ? AND e.situacao = '0' AND e.valor > 0 AND e.dt_venc <= ?";
            if (qual == 1) {
                sql += " AND e.data_proc <= ?";
                b << op.DataRef2.mid(3, 4) + op.DataRef2.left(2);
            } else if (qual == 2) {
                sql += " AND e.dt_venc <= ?";
                b << op.vDataBaseEmissao.addDays(-op.DiasAtraso);
            }
        }
        const int n = c().scalar(sql, b).toInt();
        return n > 0 && n >= minimo;
    }

    // VerificaDebitosReaviso: whether the connection gets a new notice; kind
    // 0 applies the minimum counts, over the active debts with `divida`.
    bool verificaDebitos(qint32 ligacao, int tipo = 0, bool divida = false) const
    {
        if (!controle148 &&
            c().scalar("SELECT 1 FROM " + tc("DadosAdicionaisUsuario03") + " WHERE Cod_ligacao = ? AND Data_final >= ? "
                       "LIMIT 1",
                       {ligacao, op.vDataBaseEmissao})
                .isValid())
            return false;
        if (tipo != 0 || op.PorPeriodo)
            return true;
        if (op.PorDataRef) {
            if (contaDebitos(ligacao, 1, op.NumContas01, divida))
                return true;
            if (!op.PorDiasAtraso)
                return false;
        }
        return contaDebitos(ligacao, op.PorDiasAtraso ? 2 : 0, op.NumContas02, divida);
    }

    // The open bills of the customer that the boxes choose.
    db::Rows contasDoCliente(qint32 ligacao, const QString &excluiNota) const
    {
        QString sql = "SELECT e.cod_ligacao, e.data_ref, e.num_guia, e.dv_guia, e.dt_venc, e.dt_prorrog, e.valor_conta "
                      "FROM " + tc("Espelho_conta") + " e WHERE e.cod_ligacao = ? AND e.situacao = '0' AND "
                      "e.dt_prorrog <= ? AND e.valor_conta > 0 AND EXISTS (SELECT 1 FROM " + tc("Faturamento") +
                      " f WHERE f.cod_ligacao = e.cod_ligacao AND (f.situacao = '1' OR f.situacao = 'I')";
        db::Binds b{ligacao, op.vDataBaseEmissao};
        if (op.PorPeriodo) {
            sql += " AND f.data_ref = e.data_ref)";
            sql += " AND e.data_ref BETWEEN ? AND ?";
            b << op.PeriodoInicial.mid(3, 4) + op.PeriodoInicial.left(2)
              << op.PeriodoFinal.mid(3, 4) + op.PeriodoFinal.left(2);
        } else {
            sql += ")";
            if (op.PorDataRef && op.PorDiasAtraso) {
                sql += " AND (e.data_ref <= ? OR e.dt_prorrog <= ?)";
                b << op.DataRef2.mid(3, 4) + op.DataRef2.left(2) << op.vDataBaseEmissao.addDays(-op.DiasAtraso);
            } else if (op.PorDataRef) {
                condicaoDataRef(sql, b);
            } else if (op.PorDiasAtraso) {
                condicaoDias(sql, b);
            }
        }
        if (!excluiNota.isEmpty()) {
            // "tiiccccc.mmyyyy": the bills of the open delivered notice stay out.
            sql += " AND e.data_ref NOT IN (SELECT g.Data_Ref FROM " + tc("ContaArraste_Guias") +
                   " g WHERE g.Cod_ligacao = e.cod_ligacao AND g.Data_Proc = ? AND g.Tipo = ? AND g.Indice = ? AND "
                   "g.tipo_reg = 0 AND g.Origem = 0)";
            b << excluiNota.mid(11, 4) + excluiNota.mid(9, 2) << excluiNota.left(1).toInt() << excluiNota.mid(1, 2).toInt();
        }
        if (controle181 >= 1) {
            sql += " AND e.dt_prorrog >= ?";
            b << hoje.addDays(-controle181);
        }
        if (controle192) {
            sql += " AND e.data_ref NOT IN (SELECT r.Data_ref FROM " + tc("ESPELHO_CONTA_RESTRICAOGUIAS") +
                   " r INNER JOIN " + tc("ESPELHO_CONTA_RESTRICAO") +
                   " er ON r.Cod_restricao = er.Cod_restricao WHERE r.Cod_ligacao = e.cod_ligacao AND r.Tipo = 0 "
                   "AND r.Indice = 0 AND er.Situacao = 'A')";
        }
        sql += " ORDER BY e.cod_ligacao, e.data_ref";
        return c().query(sql, b);
    }

    // CobraTaxaReaviso: the fee on the customer's next bill.
    void cobraTaxa(qint32 ligacao)
    {
        if (op.vCodServicoReaviso <= 0 || op.vValorTaxaReaviso <= db::Dinheiro())
            return;
        const int n = c().exec("UPDATE " + tc("leitura_e_outros") +
                                   " SET valor = COALESCE(valor, 0) + ? WHERE cod_ligacao = ? AND data_ref = ? AND "
                                   "cod_servico = ?",
                               {op.vValorTaxaReaviso.paraBanco(), ligacao, mesFatura, op.vCodServicoReaviso});
        bool novo = false;
        if (n == 0) {
            novo = true;
            c().exec("INSERT INTO " + tc("leitura_e_outros") +
                         " (cod_ligacao, data_ref, cod_servico, Quadrante_zona, sub_quadrante_rota, setor, quadra, "
                         "sub_quadra, lote, sub_lote, sequencia, data_leitura, horario, leitura, ocorrencia, valor, "
                         "complemento, situacao) SELECT cod_ligacao, ?, ?, quadrante_zona, sub_quadrante_rota, setor, "
                         "quadra, sub_quadra, lote, sub_lote, sequencia, ?, ' ', 0, 0, ?, ' ', 'C' FROM " +
                         tc("usuario") + " WHERE cod_ligacao = ?",
                     {mesFatura, op.vCodServicoReaviso, kDataZeroServidor, op.vValorTaxaReaviso.paraBanco(), ligacao});
        }
        ctx.envio.ReavisosEnvio.taxas.push_back({ligacao, mesFatura, op.vCodServicoReaviso, op.vValorTaxaReaviso, novo});
    }

    // A new notice row: the index drawn under the row's key, so a workstation
    // drawing the same index meets the key and takes the next.
    int insereNota(const db::Row &u, qint32 ligacao, db::Dinheiro valor, bool notificacao = true)
    {
        const QDate vence = validade();
        const bool notifica = notificacao && (controle113 == "S2" || controle113 == "S3");
        for (int tentativa = 0;; ++tentativa) {
            const int indice =
                c().scalar("SELECT MAX(Indice) FROM " + tc("ContaArraste") + " WHERE Cod_Ligacao = ? AND tipo = ? AND "
                           "data_proc = ?",
                           {ligacao, op.vTipoReaviso, dataProc})
                    .toInt() + 1;
            const int dv = Calcula_DVGuia("0" + fixo::Zeros(indice, 2) + fixo::Zeros(ligacao, 5) + dataProc.right(2) +
                                          dataProc.left(4));
            try {
                db::Transaction ponto(c());
                c().exec("INSERT INTO " + tc("ContaArraste") +
                             " (Cod_Ligacao, data_proc, tipo, Indice, dv_contaarraste, dt_venc, dt_validade, "
                             "Dt_BaseEmissao, dt_emissao, vr_contaarraste, vr_inicial_guia, dt_pagto, dt_credito, "
                             "Cod_banco, Cod_agencia, lote, sequencia, modificacao, periodo, situacao, Dt_Notificacao, "
                             "TipoUsuario_Notif, Nome_Notif, Doc_RG_Notif, Doc_CIC_Notif, Doc_CNPJ_Notif, Obs_Notif) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, ' ', ?, '0', ?, 0, ?, ?, ?, ?, '')",
                         {ligacao, dataProc, op.vTipoReaviso, indice, dv, vence, vence, op.vDataBaseEmissao,
                          QDateTime::currentDateTime(), valor.paraBanco(), valor.paraBanco(), kDataZeroServidor,
                          kDataZeroServidor, "R0000000000" + dataProc.right(2) + dataProc.left(4),
                          notifica ? QVariant(vence) : QVariant(kDataZeroServidor),
                          notifica ? u.text("nome").trimmed().left(50) : QString(),
                          notifica ? u.text("Doc_RG").trimmed().left(25) : QString(),
                          notifica ? u.text("Doc_CIC").trimmed().left(25) : QString(),
                          notifica ? u.text("Doc_CNPJ").trimmed().left(25) : QString()});
                ponto.commit();
                listaReavisos.insert(ligacao, listaReavisos.value(ligacao, indice));
                ctx.envio.ReavisosEnvio.notas.push_back({ligacao, dataProc, op.vTipoReaviso, indice});
                return indice;
            } catch (const db::Error &) {
                const bool tomada = c().scalar("SELECT 1 FROM " + tc("ContaArraste") + " WHERE Cod_Ligacao = ? AND "
                                               "data_proc = ? AND tipo = ? AND Indice = ?",
                                               {ligacao, dataProc, op.vTipoReaviso, indice})
                                        .isValid();
                if (!tomada || tentativa >= 20)
                    throw;
            }
        }
    }

    void insereGuia(qint32 ligacao, int indice, const db::Row &conta)
    {
        c().exec("INSERT INTO " + tc("ContaArraste_Guias") +
                     " (Cod_ligacao, Data_Proc, Tipo, Indice, Data_Ref, Origem, IndiceReq, Num_Guia, tipo_reg, "
                     "Cod_servico, valor, situacao) VALUES (?, ?, ?, ?, ?, 0, 0, ?, 0, 0, ?, '0')",
                 {ligacao, dataProc, op.vTipoReaviso, indice, conta.text("data_ref").trimmed(),
                  conta.integer("num_guia"), db::Dinheiro::deVariant(conta.value("valor_conta")).paraBanco()});
    }

    LinhaReaviso linhaA18(const QString &chave, qint64 ligacao, const QString &dataRef, const QDate &vence,
                          db::Dinheiro valor)
    {
        ++numeroA18;
        return {"A18", ligacao, dataRef,
                fixo::escreve(kA18Reaviso, {"A18", chave, mesAnoReaviso(dataRef), dataReaviso(vence), valorReaviso(valor)}),
                QString()};
    }

    QDate validade() const { return op.ValidadeReaviso.isValid() ? op.ValidadeReaviso : venc.vDataProrrogacao; }

    QString identNota(qint32 ligacao, int indice) const
    {
        const QString mmaaaa = dataProc.right(2) + dataProc.left(4);
        const int dv = Calcula_DVGuia("0" + fixo::Zeros(indice, 2) + fixo::Zeros(ligacao, 5) + mmaaaa);
        return QString::number(op.vTipoReaviso) + fixo::Zeros(indice, 2) + fixo::Zeros(ligacao, 5) + "." + mmaaaa + "-" +
               QString::number(dv);
    }

    // The notice's A17 line with its current total: an A17 line of the
    // order already written for it takes the new text in its place.
    void escreveA17(const QString &chave, qint32 ligacao, int indice, QVector<LinhaReaviso> &linhas)
    {
        LinhaReaviso nova = linhaA17(chave, ligacao, indice);
        for (LinhaReaviso &l : linhas)
            if (l.tipo == "A17" && l.nota == nova.nota) {
                --numeroA17;
                l.texto = nova.texto;
                return;
            }
        linhas << nova;
    }

    // The A17 line of a new notice, with its bar code when it is paid.
    LinhaReaviso linhaA17(const QString &chave, qint32 ligacao, int indice)
    {
        NotaReaviso nota;
        if (!LeNotaReaviso(c(), ligacao, dataProc, op.vTipoReaviso, indice, nota))
            throw std::runtime_error(u("Reaviso de débitos não encontrado após a gravação.").toStdString());
        QString codigo;
        if (op.ComPagto && op.Controle17 != 0) {
            QString motivo;
            const QString gatilho = estado().TriggerSeqConta.trimmed().toUpper();
            if (gatilho.isEmpty() || gatilho == "N")
                codigo = Gera_CodBarrasReaviso(nota, op.tipo_autarquia, op.ident_empresa, op.Controle17, motivo);
            else
                codigo = Gera_CodBarrasFichaReaviso(nota, venc.vDataVencimento, Busca_Cedente(0, 0, &c()), motivo);
            if (codigo.isEmpty())
                throw std::runtime_error(motivo.toStdString());
        }
        const QString ident = identNota(ligacao, indice);
        ++numeroA17;
        return {"A17", ligacao, QString(),
                fixo::escreve(kA17Reaviso, {"A17", chave, dataReaviso(nota.Dt_venc), valorReaviso(nota.vr_contaarraste),
                                            codigo.trimmed(), ident}),
                ident};
    }

    void cliente(const QString &chave, const db::Row &u, QVector<LinhaReaviso> &linhas)
    {
        if (u.text("sai_ordem_corte").trimmed() != "S" || u.text("situacao").trimmed() != "A")
            return;
        const qint32 ligacao = qint32(u.integer("cod_ligacao"));
        QString excluiNota;
        if (controle113 == "S2" || controle113 == "S3") {
            QString ident;
            if (Verifica_ContaArraste(ligacao, ident) == 0) {
                if (controle113 == "S2")
                    return;
                excluiNota = ident;
            }
        }
        UsuarioReaviso ur;
        ur.cod_ligacao = ligacao;
        ur.dv_ligacao = int(u.integer("dv_ligacao"));
        ur.quadrante_zona = u.text("quadrante_zona");
        ur.sub_quadrante_rota = qint32(u.integer("sub_quadrante_rota"));
        ur.setor = qint32(u.integer("setor"));
        ur.quadra = qint32(u.integer("quadra"));
        ur.vencimento = u.text("vencimento");
        ur.cod_banco = qint32(u.integer("cod_banco"));
        ur.cod_agencia = qint32(u.integer("cod_agencia"));
        int indiceAtual = 0;
        bool nova = false;
        for (const db::Row &conta : contasDoCliente(ligacao, excluiNota)) {
            const QString dataRef = conta.text("data_ref").trimmed();
            if (controle148 &&
                c().scalar("SELECT 1 FROM " + tc("DadosAdicionaisUsuario03") + " WHERE Cod_ligacao = ? AND Data_Ref = ? "
                           "AND Tipo = 2 AND Situacao = 'A' AND Data_final >= ? LIMIT 1",
                           {ligacao, dataRef, op.vDataBaseEmissao})
                    .isValid())
                continue;
            defineVencimento(ur);
            const db::Dinheiro valor = db::Dinheiro::deVariant(conta.value("valor_conta"));
            if (indiceAtual == 0) {
                if (!verificaDebitos(ligacao))
                    continue;
                indiceAtual = insereNota(u, ligacao, valor);
                nova = true;
                cobraTaxa(ligacao);
            } else {
                c().exec("UPDATE " + tc("ContaArraste") + " SET vr_contaarraste = vr_contaarraste + ?, "
                         "vr_inicial_guia = vr_contaarraste + ? WHERE Cod_Ligacao = ? AND data_proc = ? AND tipo = ? "
                         "AND Indice = ?",
                         {valor.paraBanco(), valor.paraBanco(), ligacao, dataProc, op.vTipoReaviso, indiceAtual});
            }
            insereGuia(ligacao, indiceAtual, conta);
            linhas << linhaA18(chave, ligacao, dataRef, conta.dateTime("dt_venc").date(), valor);
        }
        if (nova)
            linhas << linhaA17(chave, ligacao, indiceAtual);
        if (op.PorDividaAtiva)
            dividaAtiva(chave, u, ur, linhas);
    }

    void defineVencimento(const UsuarioReaviso &ur)
    {
        bool para = false;
        QString mensagem;
        if (!DefineVencimentoReaviso(c(), ur, op.MesReferencia, venc, para, mensagem)) {
            ctx.envio.ErroArquivoColetor = true;
            throw std::runtime_error(mensagem.toStdString());
        }
    }

    // ---- Active debts (dívida ativa) of the customer ----

    static QString anoMesDA(const QString &mmaaaa)
    {
        const QString t = mmaaaa.trimmed();
        return t.size() == 7 ? t.mid(3, 4) + t.left(2) : QString();
    }

    // The agreements' months chosen on the panel.
    void faixaDA(QString &sql, db::Binds &b, const QString &coluna) const
    {
        const QString inicio = anoMesDA(op.RefInicialDA);
        if (!inicio.isEmpty()) {
            sql += " AND " + coluna + " >= ?";
            b << inicio;
        }
        sql += " AND " + coluna + " <= ?";
        b << anoMesDA(op.RefFinalDA);
    }

    // The inscription's collection position chosen, or empty for any.
    QString posicaoDA() const
    {
        if (!op.ImpDAIndicada || op.OrigemDividaAtiva.isNull())
            return {};
        return op.OrigemDividaAtiva == QChar('A') ? "050" : "060";
    }

    // Whether agreement N of the connection has an overdue open guide.
    bool acordoQualifica(qint32 ligacao, qint64 acordo, bool segunda) const
    {
        QString sql = "SELECT numparcela FROM " + tc("DA_DIVIDAATIVA") + " WHERE num_divativa = ?";
        db::Binds b{acordo};
        if (!segunda) {
            sql += " AND cod_ligacao = ?";
            b << ligacao;
        }
        const db::Rows a = c().query(sql, b);
        if (a.isEmpty())
            return false;
        if (a.front().integer("numparcela") > 0) {
            QString p = "SELECT 1 FROM " + tc("DA_PARCELA") + " dap INNER JOIN " + tc("DA_ESPELHO_CONTA") +
                        " dae ON dae.Cod_ligacao = dap.Cod_ligacao AND dae.TipoCta = dap.TipoCta AND "
                        "dap.Indice = dae.Indice AND dap.Data_proc = dae.Data_proc WHERE dap.Situacao = '0' AND "
                        "dap.Num_DivAtiva = ? AND dae.dt_venc < ? AND dae.valor <> 0 AND dae.situacao = '0'";
            db::Binds pb{acordo, op.vDataBaseEmissao};
            if (segunda) {
                p += " AND dap.cod_ligacao = ?";
                pb << ligacao;
            }
            return c().scalar(p + " LIMIT 1", pb).isValid();
        }
        return c().scalar("SELECT 1 FROM " + tc("DA_FATURAMENTO") + " daf INNER JOIN " + tc("DA_ESPELHO_CONTA") +
                              " dae ON daf.Num_DivAtiva = dae.Num_DivAtiva WHERE daf.cod_ligacao = ? AND "
                              "daf.num_divativa = ? AND daf.situacao IN ('1', 'I') AND dae.dt_venc < ? AND "
                              "dae.valor <> 0 AND dae.situacao = '0' LIMIT 1",
                          {ligacao, acordo, op.vDataBaseEmissao})
            .isValid();
    }

    // The open guides of one listing pass (1 or 2; 0 with no position).
    db::Rows guiasDA(qint32 ligacao, int passada, bool segunda) const
    {
        const QString tabela = tc("DA_ESPELHO_CONTA");
        QString sql = "SELECT d.cod_ligacao, d.data_proc, d.TipoCta, d.Indice, d.dt_venc, d.valor FROM " + tabela +
                      " d WHERE d.cod_ligacao = ? AND d.valor <> 0 AND d.situacao = '0'";
        db::Binds b{ligacao};
        if (segunda) {
            sql += " AND d.dt_venc < ?";
            b << op.vDataBaseEmissao;
        } else {
            // Once one guide is overdue, every open guide goes, due or not.
            sql += " AND EXISTS (SELECT 1 FROM " + tabela + " o WHERE o.cod_ligacao = d.cod_ligacao AND "
                   "o.dt_venc < ? AND o.valor <> 0 AND o.situacao = '0')";
            b << op.vDataBaseEmissao;
        }
        const QString inscricoes = "SELECT num_divativa FROM " + tc("DA_DIVIDAATIVA") + " WHERE situacao = ?";
        if (passada == 1) {
            sql += (segunda ? " AND d.num_divativa <> 0" : "") + QString(" AND d.num_divativa IN (") + inscricoes + ")";
            b << posicaoDA();
        } else if (passada == 2) {
            sql += " AND d.num_divativa = 0 AND d.cod_ligacao IN (SELECT p.cod_ligacao FROM " + tc("DA_PARCELA") +
                   " p WHERE p.data_proc = d.data_proc AND p.tipocta = d.TipoCta AND p.indice = d.Indice AND "
                   "p.num_divativa IN (" + inscricoes + "))";
            b << posicaoDA();
        }
        sql += " ORDER BY d.dt_venc, d.data_proc, d.TipoCta, d.Indice";
        return c().query(sql, b);
    }

    void insereGuiaDA(qint32 ligacao, int indice, const db::Row &g)
    {
        c().exec("INSERT INTO " + tc("ContaArraste_Guias") +
                     " (Cod_ligacao, Data_Proc, Tipo, Indice, Data_Ref, Origem, IndiceReq, Num_Guia, situacao) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '0')",
                 {ligacao, dataProc, op.vTipoReaviso, indice, g.text("data_proc").trimmed(), g.integer("TipoCta"),
                  g.integer("Indice"), g.integer("cod_ligacao")});
    }

    void somaNota(qint32 ligacao, int indice, db::Dinheiro valor)
    {
        c().exec("UPDATE " + tc("ContaArraste") + " SET vr_contaarraste = vr_contaarraste + ?, "
                 "vr_inicial_guia = vr_contaarraste + ? WHERE Cod_Ligacao = ? AND data_proc = ? AND tipo = ? "
                 "AND Indice = ?",
                 {valor.paraBanco(), valor.paraBanco(), ligacao, dataProc, op.vTipoReaviso, indice});
    }

    // The summary row of the connection in the panel's work table.
    void resumoDA(qint32 ligacao, int indice, db::Dinheiro total, int maiorDias)
    {
        resumidas.insert(ligacao);
        if (op.TabelaResumoReaviso.isEmpty())
            return;
        const QString tabela = tc(op.TabelaResumoReaviso);
        const int linha = c().scalar("SELECT COUNT(*) FROM " + tabela).toInt() + 1;
        const QString mmaaaa = dataProc.right(2) + dataProc.left(4);
        const QString nota = "0" + fixo::Zeros(indice, 2) + fixo::Zeros(ligacao, 5) + "/" + mmaaaa + "-" +
                             QString::number(Calcula_DVGuia("0" + fixo::Zeros(indice, 2) + fixo::Zeros(ligacao, 5) + mmaaaa));
        const bool semPagto = op.vTipoReaviso == 6;
        const QString datas = dataReaviso(validade()) + " " + dataReaviso(validade()) + " " + dataReaviso(hoje);
        c().exec("INSERT INTO " + tabela +
                     " (indice, valor06, campo01, campo02, campo03, campo04, campo05, valor02, valor11) "
                     "VALUES (?, ?, ?, '-', ?, ?, ?, ?, ?)",
                 {"9" + fixo::Zeros(linha, 9), ligacao, u("DÍV. ATIVA"),
                  semPagto ? dataReaviso(op.vDataBaseEmissao) : nota, nota, datas, total.paraBanco(),
                  semPagto ? QVariant(maiorDias) : QVariant()});
    }

    // The notice fee line charged for this month is marked as active debt.
    void marcaTaxaDA(qint32 ligacao, bool segunda)
    {
        const db::Binds chave{ligacao, mesFatura, op.vCodServicoReaviso};
        const QString onde = " WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = ?";
        const db::Rows r = c().query("SELECT complemento FROM " + tc("leitura_e_outros") + onde, chave);
        if (r.isEmpty())
            return;
        const QString antes = r.front().text("complemento");
        if (antes.contains("DA"))
            return;
        const QString t = antes.trimmed();
        QString marca;
        if (segunda && t.isEmpty())
            marca = u("DÍV. ATIVA");
        else if (t.size() <= 5)
            marca = "DA+" + t;
        else
            marca = "DA+" + t.left(5).trimmed() + "a" + t.right(5).trimmed();
        c().exec("UPDATE " + tc("leitura_e_outros") + " SET complemento = ?" + onde,
                 {marca, ligacao, mesFatura, op.vCodServicoReaviso});
        ctx.envio.ReavisosEnvio.marcas.push_back({ligacao, mesFatura, op.vCodServicoReaviso, antes});
    }

    // The guides of the connection's active debts join its notice of this
    // file or open one; the first pass takes every open guide once one is
    // overdue, the second (connections left without a summary) only the
    // overdue ones, always in a notice of their own.
    void dividaAtiva(const QString &chave, const db::Row &u, const UsuarioReaviso &ur, QVector<LinhaReaviso> &linhas)
    {
        const qint32 ligacao = qint32(u.integer("cod_ligacao"));
        const bool posicao = !posicaoDA().isEmpty();
        const QVector<int> passadas = posicao ? QVector<int>{1, 2} : QVector<int>{0};
        // A connection already summed up in this file keeps what it got:
        // its guides are in its notice.
        if (resumidas.contains(ligacao))
            return;
        bool resumida = false;
        if (ligacao != 0) {
            QString sql = "SELECT DISTINCT Num_divativa FROM " + tc("DA_Faturamento") + " WHERE cod_ligacao = ? AND "
                          "situacao IN ('1', 'I')";
            db::Binds b{ligacao};
            faixaDA(sql, b, "data_ref");
            bool qualifica = false;
            for (const db::Row &a : c().query(sql + " ORDER BY Num_divativa", b))
                if (acordoQualifica(ligacao, a.integer("Num_divativa"), false)) {
                    qualifica = true;
                    break;
                }
            if (qualifica) {
                int indice = listaReavisos.value(ligacao, 0);
                db::Dinheiro total;
                int maiorDias = 0;
                for (int passada : passadas)
                    for (const db::Row &g : guiasDA(ligacao, passada, false)) {
                        const db::Dinheiro valor = db::Dinheiro::deVariant(g.value("valor"));
                        if (indice != 0) {
                            somaNota(ligacao, indice, valor);
                        } else {
                            if (!verificaDebitos(ligacao, 0, true))
                                continue;
                            defineVencimento(ur);
                            indice = insereNota(u, ligacao, valor);
                            cobraTaxa(ligacao);
                        }
                        guiaDA(chave, ligacao, indice, g, total, maiorDias, linhas);
                    }
                if (total > db::Dinheiro()) {
                    resumoDA(ligacao, indice, total, maiorDias);
                    marcaTaxaDA(ligacao, false);
                    resumida = true;
                }
                if (indice != 0 && listouGuia)
                    escreveA17(chave, ligacao, indice, linhas);
            }
        }
        listouGuia = false;
        if (resumida)
            return;
        segundaPassagemDA(chave, u, ur, linhas);
    }

    bool listouGuia = false;
    QSet<qint32> resumidas;

    void guiaDA(const QString &chave, qint32 ligacao, int indice, const db::Row &g, db::Dinheiro &total,
                int &maiorDias, QVector<LinhaReaviso> &linhas)
    {
        insereGuiaDA(ligacao, indice, g);
        const db::Dinheiro valor = db::Dinheiro::deVariant(g.value("valor"));
        const QDate vence = g.dateTime("dt_venc").date();
        total = total + valor;
        maiorDias = std::max<int>(maiorDias, int(op.vDataBaseEmissao.daysTo(vence)));
        listouGuia = true;
        linhas << linhaA18(chave, ligacao, g.text("data_proc").trimmed(), vence, valor);
    }

    void segundaPassagemDA(const QString &chave, const db::Row &u, const UsuarioReaviso &ur,
                           QVector<LinhaReaviso> &linhas)
    {
        const qint32 ligacao = qint32(u.integer("cod_ligacao"));
        QString sql = "SELECT DISTINCT cod_ligacao, Num_divativa FROM " + tc("DA_Faturamento") +
                      " WHERE situacao IN ('1', 'I') AND cod_ligacao IN (SELECT cod_ligacao FROM " + tc("usuario") +
                      " WHERE cod_ligacao = ? AND situacao = 'A' AND sai_ordem_corte = 'S')";
        db::Binds b{ligacao};
        faixaDA(sql, b, "data_ref");
        if (!op.TabelaResumoReaviso.isEmpty())
            sql += " AND cod_ligacao NOT IN (SELECT valor06 FROM " + tc(op.TabelaResumoReaviso) +
                   " WHERE valor06 IS NOT NULL)";
        const bool posicao = !posicaoDA().isEmpty();
        const QVector<int> passadas = posicao ? QVector<int>{1, 2} : QVector<int>{0};
        qint32 feita = -1;
        int indice = 0;
        qint32 ligacaoNota = 0;
        for (const db::Row &a : c().query(sql + " ORDER BY cod_ligacao, Num_divativa", b)) {
            const qint32 lig = qint32(a.integer("cod_ligacao"));
            if (lig == feita || resumidas.contains(lig) || !acordoQualifica(lig, a.integer("Num_divativa"), true))
                continue;
            feita = lig;
            db::Dinheiro total;
            int maiorDias = 0;
            int indiceLig = 0;
            bool recusada = false;
            for (int passada : passadas) {
                for (const db::Row &g : guiasDA(lig, passada, true)) {
                    const db::Dinheiro valor = db::Dinheiro::deVariant(g.value("valor"));
                    if (indiceLig == 0) {
                        if (!verificaDebitos(lig, 1, false)) {
                            recusada = true;
                            break;
                        }
                        defineVencimento(ur);
                        indiceLig = insereNota(u, lig, valor, false);
                        cobraTaxa(lig);
                    } else {
                        somaNota(lig, indiceLig, valor);
                    }
                    guiaDA(chave, lig, indiceLig, g, total, maiorDias, linhas);
                }
                if (recusada)
                    break;
            }
            if (total > db::Dinheiro()) {
                resumoDA(lig, indiceLig, total, maiorDias);
                marcaTaxaDA(lig, true);
            }
            if (indiceLig != 0) {
                indice = indiceLig;
                ligacaoNota = lig;
            }
        }
        if (listouGuia && indice != 0)
            escreveA17(chave, ligacaoNota, indice, linhas);
        listouGuia = false;
    }
};

// The natures (two-digit sections) of a request type's Tipo_os.
bool temNatureza25(const QString &tipoOS)
{
    const QString t = tipoOS.trimmed();
    if (t == "00")
        return false;
    for (qsizetype i = 0; i + 1 < t.size(); i += 2)
        if (t.mid(i, 2) == "25")
            return true;
    return false;
}

} // namespace

void DebitosOrdensCorte(ContextoArquivo &ctx, int &numeroA18)
{
    db::Connection &c = ctx.c;
    for (const LinhaTrabalho &o : ctx.ordens) {
        if (!ctx.envio.DebitosOrdem.value(QString::number(o.numOS) + "/" + o.anoOS))
            continue;
        const QString chave = chaveOrdemReaviso(o);
        const qint64 ano = fixo::ValorNumerico(o.anoOS);
        QVector<LinhaReaviso> linhas;
        auto conta = [&](qint64 ligacao, const QString &dataRef, const std::optional<db::Dinheiro> &valorMotivo) {
            const db::Rows e = c.query("SELECT dt_venc, valor_conta FROM " + tabContas(c, "Espelho_conta") +
                                           " WHERE cod_ligacao = ? AND data_ref = ?",
                                       {ligacao, dataRef});
            if (e.isEmpty())
                return;
            ++numeroA18;
            const db::Dinheiro valor = valorMotivo ? *valorMotivo : db::Dinheiro::deVariant(e.front().value("valor_conta"));
            linhas << LinhaReaviso{"A18", ligacao, dataRef,
                                   fixo::escreve(kA18Reaviso, {"A18", chave, mesAnoReaviso(dataRef),
                                                               dataReaviso(e.front().dateTime("dt_venc").date()),
                                                               valorReaviso(valor)}),
                                   QString()};
        };
        const db::Rows motivos = c.query("SELECT Cod_ligacao, Data_ref, Valor FROM " + tabContas(c, "OrdemCorteMotivo") +
                                             " WHERE Num_os = ? AND Ano_os = ? ORDER BY IndiceTab",
                                         {o.numOS, ano});
        if (!motivos.isEmpty()) {
            for (const db::Row &m : motivos)
                conta(m.integer("Cod_ligacao"), m.text("Data_ref").trimmed(), db::Dinheiro::deVariant(m.value("Valor")));
        } else {
            const QVariant tipoOS = c.scalar(
                "SELECT t.Tipo_os FROM " + tabReq(c, "OS") + " os INNER JOIN " + tabReq(c, "Requerimento") +
                    " r ON os.num_requerimento = r.num_requerimento AND os.data_ref_requerimento = "
                    "r.data_ref_requerimento INNER JOIN " + tabReq(c, "Tipo_requerimento") +
                    " t ON r.tipo_requerimento = t.cod_requerimento WHERE os.num_os = ? AND os.ano_os = ?",
                {o.numOS, ano});
            if (!temNatureza25(tipoOS.toString()))
                continue;
            const QString lista = c.scalar("SELECT memo01 FROM " + tabReq(c, "OS_Adicional09") +
                                               " WHERE num_os = ? AND ano_os = ? AND Tipo = 1",
                                           {o.numOS, ano})
                                      .toString()
                                      .trimmed();
            for (qsizetype p = lista.indexOf('*'); p >= 0; p = lista.indexOf('*', p + 1)) {
                const QString item = lista.mid(p + 2, 12);
                const QString ligacao = item.left(5);
                if (ligacao.size() != 5 || !fixo::Numerico(ligacao))
                    continue;
                conta(ligacao.toLongLong(), item.mid(8, 4) + item.mid(6, 2), std::nullopt);
            }
        }
        escreveLinhasReaviso(ctx, linhas);
    }
}

void Gera_ReavisoDebitos(ContextoArquivo &ctx)
{
    const OpcoesReaviso &op = ctx.envio.Reaviso;
    ctx.envio.ReavisosEnvio = {};
    PassoReaviso p(ctx, op);
    if (op.ReavisoDebitos && !ctx.ordens.isEmpty()) {
        p.dataProc = op.vMesReferencia.mid(3, 4) + op.vMesReferencia.left(2);
        const QDate mes = QDate::fromString(p.dataProc + "01", "yyyyMMdd");
        if (!mes.isValid())
            throw std::runtime_error(u("Mês de referência do reaviso de débitos inválido.").toStdString());
        p.mesFatura = mes.addMonths(1).toString("yyyyMM");
        p.controle113 = controleContas(113);
        p.controle148 = controleContas(148) == "SIM";
        p.controle181 = std::max(0, controleContas(181).toInt());
        p.controle192 = controleContas(192) == "S";
        p.hoje = QDate::currentDate();
        ctx.mostra(u("Gerando reaviso de débitos..."));
        for (const LinhaTrabalho &o : ctx.ordens) {
            const QString chave = chaveOrdemReaviso(o);
            const db::Rows usuarios = ctx.c.query(
                "SELECT u.* FROM " + tabContas(ctx.c, "Usuario") + " u WHERE u.Cod_ligacao IN (SELECT r.Cod_ligacao FROM " +
                    tabReq(ctx.c, "Requerimento") + " r INNER JOIN " + tabReq(ctx.c, "OS") +
                    " os ON r.num_requerimento = os.num_requerimento AND r.data_ref_requerimento = "
                    "os.data_ref_requerimento WHERE os.num_os = ? AND os.ano_os = ?) ORDER BY u.Cod_ligacao",
                {o.numOS, fixo::ValorNumerico(o.anoOS)});
            QVector<LinhaReaviso> linhas;
            for (const db::Row &u : usuarios)
                p.cliente(chave, u, linhas);
            escreveLinhasReaviso(ctx, linhas);
        }
    }
    DebitosOrdensCorte(ctx, p.numeroA18);
}

void DesfazReavisosEnvio(db::Connection &c, int, int numArq, const QString &dataProcArq)
{
    EnvioColetor &e = estado().Coletor;
    if (e.NumArqColetor != numArq || e.DataProcArqColetor != dataProcArq)
        return;
    for (const ReavisosDoEnvio::Nota &n : e.ReavisosEnvio.notas) {
        const db::Binds chave{n.ligacao, n.dataProc, n.tipo, n.indice};
        c.exec("DELETE FROM " + tabContas(c, "ContaArraste_Guias") +
                   " WHERE Cod_ligacao = ? AND Data_Proc = ? AND Tipo = ? AND Indice = ?",
               chave);
        c.exec("DELETE FROM " + tabContas(c, "ContaArraste") +
                   " WHERE Cod_Ligacao = ? AND data_proc = ? AND tipo = ? AND Indice = ?",
               chave);
    }
    for (auto m = e.ReavisosEnvio.marcas.crbegin(); m != e.ReavisosEnvio.marcas.crend(); ++m)
        c.exec("UPDATE " + tabContas(c, "leitura_e_outros") +
                   " SET complemento = ? WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = ?",
               {m->complemento, m->ligacao, m->dataRef, m->servico});
    for (const ReavisosDoEnvio::Taxa &t : e.ReavisosEnvio.taxas) {
        const QString onde = " WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = ?";
        c.exec("UPDATE " + tabContas(c, "leitura_e_outros") + " SET valor = valor - ?" + onde,
               {t.valor.paraBanco(), t.ligacao, t.dataRef, t.servico});
        if (t.novo)
            c.exec("DELETE FROM " + tabContas(c, "leitura_e_outros") + onde + " AND valor = 0",
                   {t.ligacao, t.dataRef, t.servico});
    }
    e.ReavisosEnvio = {};
}

void RegistraEscritoresReaviso()
{
    RegistraEscritorColetor(SlotDebitos, Gera_ReavisoDebitos);
    RegistraDesfazEnvioColetor(DesfazReavisosEnvio);
}

} // namespace rq::coletor
