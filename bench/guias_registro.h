#pragma once
// Registered slips for the remittance benchmarks: the company, a bank-104
// collection account, two streets, customers with an open bill each and
// requests with an open slip each; and the statements the writers issue
// around a batch, written out directly for their yardsticks.

#include "common/controletelas.h"
#include "common/regras.h"
#include "finance/bank/remessa.h"
#include "platform/db/lote.h"

#include "parametros.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <string>

namespace guiasbench {

using rq::tabContas;
using rq::tabReq;

inline const QString kRef = "202403";

inline QString numeroGuia(int fonte, int i)
{
    return QString("%1%2").arg(fonte).arg(i, 9, 10, QChar('0'));
}

// `ligacoes` customers with a bill of kind 0 and `requerimentos` requests
// with a slip of kind 5; with `pagas`, every 20th bill is paid ("B").
inline void criaCobranca(int ligacoes, int requerimentos, bool pagas)
{
    rq::estado().Sistema_Contas = "CONTAS";
    db::Connection &c = *rq::estado().Conexao_Contas;
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    db::Transaction t(c);
    c.exec("INSERT INTO Controle (cod_controle, nome_empresa, CGC, data_ult_fech) VALUES (1, ?, ?, '202402')",
           {QString::fromUtf8("SANEAMENTO DE SÃO JOÃO"), "11.222.333/0001-81"});
    c.exec("INSERT INTO Cedente (Cod_Banco, Cod_Agencia, DvAgencia, conta, dv_conta, Codigo_cedente, especie_doc,"
           " Aceite, Carteira, Tipo_carteira, Nome_cedente, Local_pagto) VALUES (104, 1234, 5, '5678', '9', '123456',"
           " 'DM', 'N', '17', 19, 'SANEAMENTO', 'PAGAVEL EM QUALQUER BANCO')");
    c.exec("INSERT INTO Banco (cod_banco, cod_agencia, nome_banco) VALUES (104, 0, 'CAIXA ECONOMICA FEDERAL')");
    c.exec("INSERT INTO municipio (cod_municipio, nome_municipio, uf) VALUES (1, ?, 'MG')",
           {QString::fromUtf8("São Tomé das Letras")});
    c.exec("INSERT INTO localidade (cod_localidade, cod_municipio, nome_localidade) VALUES (1, 1, 'SEDE')");
    c.exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (1, 'Centro', 1)");
    c.exec("INSERT INTO logradouro (cod_logradouro, tipo, nome_logradouro, cep, cod_bairro) VALUES (1, 'RUA', ?,"
           " '37418-000', 1)",
           {QString::fromUtf8("DAS ACÁCIAS")});
    c.exec("INSERT INTO logradouro (cod_logradouro, tipo, nome_logradouro, cep, cod_bairro) VALUES (2, 'AVENIDA',"
           " 'BRASIL', '37418000', 1)");
    const QDate emissao(2024, 3, 1), venc(2024, 3, 20);
    QVector<db::Binds> usuarios, contas, reqs, espelhos;
    for (int i = 1; i <= ligacoes; ++i) {
        usuarios.push_back({i, QString::fromUtf8("José D'Ávila %1").arg(i), "", "123.456.789-09", "35999887766",
                            1 + i % 2, QString::number(i % 500), i % 3 ? "" : "AP 2"});
        contas.push_back({i, kRef, QString::number(100 + i % 90) + ".75", pagas && i % 20 == 0 ? "B" : "0",
                          numeroGuia(1, i), venc, emissao});
    }
    for (int i = 1; i <= requerimentos; ++i) {
        reqs.push_back({i, kRef, QString::fromUtf8("Maria Conceição %1").arg(i), "11.222.333/0001-81", "", 0, 2,
                        i % 700, "FUNDOS", QDateTime(QDate(2024, 3, 5), QTime(9, 0))});
        espelhos.push_back({i, kRef, 5, 1, "80", QDate(2024, 3, 22), "0", numeroGuia(2, i)});
    }
    db::insertRows(c, "Usuario",
                   "cod_ligacao, nome, Doc_CNPJ, Doc_CIC, telefone_celular, end_imo, num_imo, compl_imo", {},
                   usuarios);
    db::insertRows(c, "Espelho_conta", "cod_ligacao, data_ref, valor_conta, situacao, GuiaCodBarras, dt_venc, dt_emissao",
                   {}, contas);
    t.commit();
    db::Transaction tr(r);
    db::insertRows(r, "Requerimento",
                   "num_requerimento, data_ref_requerimento, nome_requerente, Doc_CNPJ, Doc_CIC, end_requerente,"
                   " end_servico, end_num_servico, end_compl_servico, data_requerimento",
                   {}, reqs);
    db::insertRows(r, "Espelho_conta",
                   "Num_requerimento, Data_ref_requerimento, Tipo, Indice, valor, dt_venc, situacao, GuiaCodBarras", {},
                   espelhos);
    tr.commit();
}

// Queue rows of the bills and slips above, in batch `numArq` (0: pending).
inline void enfileira(int ligacoes, int requerimentos, int numArq)
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    db::Transaction t(c);
    QVector<db::Binds> fila;
    const QDate emissao(2024, 3, 1);
    for (int i = 1; i <= ligacoes; ++i)
        fila.push_back({0, 0, i, kRef, numArq, 0, QString::number(100 + i % 90) + ".75", emissao,
                            QDate(2024, 3, 20), numeroGuia(1, i)});
    for (int i = 1; i <= requerimentos; ++i)
        fila.push_back({5, 1, i, kRef, numArq, 0, "80", emissao, QDate(2024, 3, 22), numeroGuia(2, i)});
    db::insertRows(c, "GuiasComRegistro",
                   "Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, ValorGuia, DataEmissao,"
                   " DataVencimento, GuiaCodBarras",
                   {}, fila);
    t.commit();
}

inline void analisa()
{
    analisaBench(*rq::estado().Conexao_Contas);
    analisaBench(*rq::estado().Conexao_Requerimento);
}

inline void esvaziaPasta(const QString &pasta)
{
    QDir d(pasta);
    for (const QString &f : d.entryList(QDir::Files))
        d.remove(f);
}

// One setting read as the settings store issues it.
inline void brutoControle(db::Connection &c, const QString &tela, int indice)
{
    c.scalar("SELECT valor FROM " + tabContas(c, "ControleTelas") + " WHERE Sistema = ? AND tela = ? AND Indice = ?",
             {rq::estado().Sistema_Contas, tela, indice});
}

// The collection account: its row, its registers, its bank's name.
inline void brutoCedente(db::Connection &c, int banco = 104, int agencia = 1234)
{
    c.query("SELECT Cod_Banco, Cod_Agencia, Nome_cedente, Codigo_cedente, Local_pagto, Especie, Aceite, Carteira,"
            " Tipo_carteira, Instrucoes_pagto, DvBanco, DvAgencia, conta, dv_conta, especie_doc, CobrMulta, CobrJuros"
            " FROM " + tabContas(c, "Cedente") + " ORDER BY Cod_Banco, Cod_Agencia LIMIT 1");
    c.query("SELECT Cod_banco, Cod_agencia, Registro, Indice, Valor FROM " + tabContas(c, "CedenteRegistros") +
                " WHERE Cod_banco = ? AND Cod_agencia = ? ORDER BY Registro, Indice",
            {banco, agencia});
    c.scalar("SELECT nome_banco FROM " + tabContas(c, "Banco") + " WHERE Cod_banco = ? ORDER BY Cod_agencia LIMIT 1",
             {banco});
}

// The number of slip code `codigo`, taken if it has none yet.
inline void brutoNumeroCodigo(db::Connection &c, const QString &codigo)
{
    const QString depara = tabContas(c, "GuiasComRegistroDePara");
    c.query("INSERT INTO " + depara + " (GuiaCodBarras) SELECT ? WHERE NOT EXISTS (SELECT 1 FROM " + depara +
                " WHERE GuiaCodBarras = ?) ON CONFLICT DO NOTHING RETURNING Sequencial",
            {codigo, codigo});
}

// What the slip writer reads of request `req` before its slips: the budget
// lines, the slips and the bill lines it already has.
inline void brutoOrcamentoGuias(db::Connection &c, const db::Binds &req)
{
    c.query("SELECT cod_servico_e_outros, valor, Valor_PrimeiraParc, valor_parcelado FROM Orcamento WHERE "
            "num_requerimento = ? AND data_ref_requerimento = ? AND origem = 1 ORDER BY cod_servico_e_outros",
            req);
    c.query("SELECT indice FROM Espelho_conta WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo = 5",
            req);
    c.query("SELECT tipo, indice, cod_servico FROM Faturamento WHERE num_requerimento = ? AND "
            "data_ref_requerimento = ?",
            req);
}

// The slips of request `req` and their bill lines saved as the slip writer
// saves them: the budget marked, the slips in one statement, the bill lines
// in sets of 12. A slip has 16 values, 17 with its code (`comCodigo`); a
// bill line 8.
inline void brutoGravaGuias(db::Connection &c, const db::Binds &req, const db::Binds &guias, const db::Binds &linhas,
                            bool comCodigo)
{
    c.exec("UPDATE Orcamento SET Situacao = 1 WHERE num_requerimento = ? AND data_ref_requerimento = ? AND origem = 1",
           req);
    const int porGuia = comCodigo ? 17 : 16;
    const QString guia = "(" + QStringList(porGuia, "?").join(", ") + ", 5, 0, 0, 0, 0, '0')";
    c.exec(QString("INSERT INTO Espelho_conta (num_requerimento, data_ref_requerimento, indice, dv_guia, %1nossoNumero, "
                   "numCodBarras, numCodBarrasImpressao, linhaDigitavelBloco01, linhaDigitavelBloco02, "
                   "linhaDigitavelBloco03, linhaDigitavelBloco04, linhaDigitavelBloco05, valor, dt_venc, Dt_pagto, "
                   "dt_credito, tipo, Cod_banco, Cod_agencia, lote, sequencia, situacao) VALUES ")
                   .arg(comCodigo ? "GuiaCodBarras, " : "") +
               QStringList(guias.size() / porGuia, guia).join(", "),
           guias);
    for (qsizetype de = 0; de < linhas.size(); de += 12 * 8) {
        const db::Binds parte = linhas.mid(de, 12 * 8);
        c.exec("INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, indice, cod_servico, valor, "
               "dt_venc, complemento, situacao, tipo) VALUES " +
                   QStringList(parte.size() / 8, "(?, ?, ?, ?, ?, ?, ?, ?, 5)").join(", "),
               parte);
    }
}

// Slip `indice` of request `n`/`ref` registered as it is issued: the next
// number of the registered slips, the registry's latest row of the slip, the
// new row, its history and its code's number. Returns the code.
inline QString brutoRegistraGuia(db::Connection &c, int n, const QString &ref, int indice, const QDate &venc,
                                 const QString &valor)
{
    const db::Rows seq =
        c.query("UPDATE " + tabContas(c, "sequencial_contas") + " SET sequencial = sequencial + 1 RETURNING sequencial, data_ref");
    const QString codigo =
        QString::number(seq.isEmpty() ? 0 : seq.front().integer("sequencial")).rightJustified(6, '0') + "1226";
    c.query("SELECT GuiaCodBarras, DataVencimento, ValorGuia FROM " + tabContas(c, "GuiasComRegistro") +
                " WHERE Tipo = ? AND Indice = ? AND Num_guia = ? AND Data_ref = ? AND NumArqGuiasComRegistro >= 0"
                " ORDER BY CASE WHEN NumArqGuiasComRegistro = 0 THEN 0 ELSE 1 END, NumArqGuiasComRegistro DESC,"
                " CodGuiasComRegistro DESC LIMIT 1",
            {5, indice, n, ref});
    c.exec("INSERT INTO " + tabContas(c, "GuiasComRegistro") +
               " (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, DataEmissao, DataVencimento,"
               " ValorGuia, GuiaCodBarras) VALUES (?, ?, ?, ?, 0, 1, ?, ?, ?, ?)",
           {5, indice, n, ref, QDate::currentDate(), venc, valor, codigo});
    c.exec("INSERT INTO " + tabContas(c, "GuiasComRegistro_Hist") +
               " (GuiaCodBarras, Tipo, Indice, Num_guia, Data_ref, Data_registro, ValorGuia) VALUES (?, ?, ?, ?, ?, " +
               c.dialect().now() + ", ?)",
           {codigo, 5, indice, n, ref, valor});
    brutoNumeroCodigo(c, codigo);
    return codigo;
}

// A new batch of the queue rows meeting `condicao`: day's lot under the
// lock, the batch row, the rows moved, its count and sum.
inline int brutoFormaLote(db::Connection &c, const QString &condicao, const db::Binds &binds)
{
    const QString arq = tabContas(c, "ArqGuiasComRegistro"), g = tabContas(c, "GuiasComRegistro");
    const QString trava = c.dialect().lockTable(arq);
    if (!trava.isEmpty())
        c.exec(trava);
    c.query("SELECT 1 FROM " + g + " WHERE " + condicao + " LIMIT 1", binds);
    const QString hoje = c.dialect().today();
    const int lote = c.scalar("SELECT MAX(SequencialLote) FROM " + arq + " WHERE DataGeracaoArq >= " + hoje +
                              " AND DataGeracaoArq < " + c.dialect().addDays(hoje, "1"))
                         .toInt() +
                     1;
    const int numArq = c.scalar("INSERT INTO " + arq + " (DataGeracaoArq, QtdeGuias, SequencialLote, ValorTotal) VALUES (" +
                                    c.dialect().now() + ", 0, ?, 0) RETURNING NumArqGuiasComRegistro",
                                {lote})
                           .toInt();
    c.exec("UPDATE " + g + " SET NumArqGuiasComRegistro = ? WHERE " + condicao, db::Binds{numArq} + binds);
    c.exec("UPDATE " + arq + " SET QtdeGuias = (SELECT COUNT(*) FROM " + g +
               " WHERE NumArqGuiasComRegistro = ?), ValorTotal = (SELECT COALESCE(SUM(ValorGuia), 0) FROM " + g +
               " WHERE NumArqGuiasComRegistro = ?) WHERE NumArqGuiasComRegistro = ?",
           {numArq, numArq, numArq});
    return numArq;
}

// What the file of a batch is read from: the account, the company, the
// batch's slips and their payers.
inline void brutoLeituraLote(db::Connection &c, int numArq)
{
    brutoCedente(c);
    c.scalar("SELECT valor FROM " + tabContas(c, "ControleTelas") + " WHERE " + c.dialect().ciEquals("tela", "?") +
                 " AND Indice = 5 ORDER BY Sistema LIMIT 1",
             {QString("FrmEnvioFichaComRegistro")});
    c.query("SELECT nome_empresa, CGC FROM " + tabContas(c, "Controle") + " WHERE cod_controle = 1");
    const QString g = tabContas(c, "GuiasComRegistro");
    // The numbers printed on the slips (bank 104).
    QStringList impressos;
    db::Binds binds;
    for (const rq::banco::FonteGuia &f : rq::banco::FontesGuia(c, g)) {
        impressos << "SELECT " + g + ".Tipo, " + g + ".Indice, " + g + ".Num_guia, " + g + ".Data_ref, s.nossoNumero FROM " +
                         g + " JOIN " + f.tabela + " s ON " + f.chave + " WHERE " + g + ".NumArqGuiasComRegistro = ? AND " +
                         f.tipos + " AND TRIM(COALESCE(s.nossoNumero, '')) <> ''";
        binds << numArq;
    }
    c.query(impressos.join(" UNION ALL "), binds);
    c.query("SELECT Tipo, Indice, Num_guia, Data_ref, TipoEnvio, ValorGuia, DataEmissao, DataVencimento, GuiaCodBarras"
            " FROM " + g + " WHERE NumArqGuiasComRegistro = ? ORDER BY Tipo NULLS FIRST, Indice NULLS FIRST,"
            " Num_guia NULLS FIRST, Data_ref NULLS FIRST, CodGuiasComRegistro",
            {numArq});
    const QString ruas = " LEFT JOIN " + tabContas(c, "logradouro") + " l ON l.cod_logradouro = %1 LEFT JOIN " +
                         tabContas(c, "bairro") + " b ON b.cod_bairro = l.cod_bairro LEFT JOIN " +
                         tabContas(c, "localidade") + " lc ON lc.cod_localidade = b.cod_localidade LEFT JOIN " +
                         tabContas(c, "municipio") + " m ON m.cod_municipio = lc.cod_municipio";
    const QString colunasRua =
        "l.cod_logradouro, l.tipo AS tipo_logr, l.nome_logradouro, l.cep, b.nome_bairro, m.nome_municipio, m.uf";
    c.query("SELECT u.cod_ligacao, u.nome, u.Doc_CNPJ, u.Doc_CIC, u.telefone_celular, u.num_imo, u.compl_imo, " +
                colunasRua + " FROM " + tabContas(c, "Usuario") + " u" + ruas.arg("u.end_imo") +
                " WHERE u.cod_ligacao IN (SELECT Num_guia FROM " + g + " WHERE NumArqGuiasComRegistro = ? AND Tipo <> 5)",
            {numArq});
    c.query("SELECT r.num_requerimento, r.data_ref_requerimento, r.nome_requerente, r.Doc_CNPJ, r.Doc_CIC,"
            " r.telefone_celular_requerente, r.end_requerente, r.end_num_requerente, r.end_compl_requerente,"
            " r.end_num_servico, r.end_compl_servico, " +
                colunasRua + " FROM (SELECT DISTINCT g.Num_guia, g.Data_ref FROM " + g +
                " g WHERE g.NumArqGuiasComRegistro = ? AND g.Tipo = 5) k CROSS JOIN " + tabReq(c, "requerimento") + " r" +
                ruas.arg("CASE WHEN r.end_requerente > 0 THEN r.end_requerente ELSE r.end_servico END") +
                " WHERE r.num_requerimento = k.Num_guia AND r.data_ref_requerimento = k.Data_ref",
            {numArq});
}

// The file's bytes in one write.
inline void brutoGrava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(caminho));
    f.close();
}

// The batch of the rows meeting `condicao`, its reads and its file in
// `pasta`, then the commit of `t`.
inline void brutoArquivo(db::Connection &c, db::Transaction &t, const QString &condicao, const db::Binds &binds,
                         const QString &pasta, const QByteArray &bytes)
{
    const int numArq = brutoFormaLote(c, condicao, binds);
    brutoLeituraLote(c, numArq);
    brutoControle(c, "CONTROLE", 48);
    brutoGrava(QDir(pasta).filePath("bruto.REM"), bytes);
    t.commit();
}

// The bytes of the one file in `pasta`: what the writer made there.
inline QByteArray unicoArquivo(const QString &pasta)
{
    const QStringList feitos = QDir(pasta).entryList(QDir::Files);
    if (feitos.size() != 1)
        qFatal("expected one remittance file in %s", qPrintable(pasta));
    QFile f(QDir(pasta).filePath(feitos.front()));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    return f.readAll();
}

// A writer against its yardstick, each run after `devolve` (false before
// the yardstick, true before the writer) put the data back: "Bruto", `nome`
// and "<nome>/Razao", whose ratio must stay within 3.
struct BenchRemessa {
    const char *nome;
    void (*devolve)(bool);
    void (*bruto)();
    int (*rotina)();
};

// The program's main: `Ambiente` (with `pasta` and `bytes`) set up and
// named in `global`, the writer run once for the bytes the yardstick
// writes (its own file of the batch), then the three benchmarks.
template <class Ambiente>
int mainRemessa(int argc, char **argv, Ambiente *&global, const BenchRemessa &b)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Ambiente a;
    global = &a;
    b.rotina();
    a.bytes = unicoArquivo(a.pasta.path());
    const auto medido = [&b](bool rotina) {
        return [&b, rotina](benchmark::State &state) {
            ContagemBench conta(state);
            for (auto _ : state) {
                conta.pausa();
                b.devolve(rotina);
                conta.retoma();
                if (rotina)
                    benchmark::DoNotOptimize(b.rotina());
                else
                    b.bruto();
            }
        };
    };
    benchmark::RegisterBenchmark("Bruto", medido(false))->Iterations(2)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(b.nome, [&](benchmark::State &state) {
        medido(true)(state);
        state.counters["bytes"] = double(a.bytes.size());
    })->Iterations(2)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string(b.nome) + "/Razao").c_str(), [&b](benchmark::State &state) {
        razaoAlternada(state, b.devolve, b.bruto, b.rotina, 3.0);
    })->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace guiasbench
