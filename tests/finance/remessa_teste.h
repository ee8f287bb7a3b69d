/*
 * Seeds the accounts and requests databases through BancoTeste and gives tests of the remittance
 * files the means to vary that data and compare the output. SetUp leaves two queued slips under
 * one bank account; a test may then swap the account, add bills, queue rows or earlier batches,
 * and take its options from opcoes(), whose fixed moment keeps results repeatable. arquivo() reads
 * a file back from the temporary folder pasta, and diferenca() sets it against a reference loaded
 * by esperado().
 */
#pragma once
// A small collection set-up for the remittance files: the company, one
// collection account, a street in a town with an accented name, one
// customer with an open bill and one request with an open slip, both queued.

#include "common/estado/estado.h"
#include "finance/bank/remessa.h"
#include "harness/fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace rqtest {

class RemessaTeste : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        contas().exec("INSERT INTO Controle (cod_controle, nome_empresa, CGC, data_ult_fech) VALUES (1, ?, ?, '202402')",
                      {QString::fromUtf8("SANEAMENTO DE SÃO JOÃO"), "11.222.333/0001-81"});
        cedente(104);
        contas().exec("INSERT INTO municipio (cod_municipio, nome_municipio, uf) VALUES (1, ?, 'MG')",
                      {QString::fromUtf8("São Tomé das Letras")});
        contas().exec("INSERT INTO localidade (cod_localidade, cod_municipio, nome_localidade) VALUES (1, 1, 'SEDE')");
        contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (1, 'Centro', 1)");
        contas().exec("INSERT INTO logradouro (cod_logradouro, tipo, nome_logradouro, cep, cod_bairro)"
                      " VALUES (1, 'RUA', ?, '37418-000', 1)",
                      {QString::fromUtf8("DAS ACÁCIAS")});
        // The two streets hold their postal code in both forms, 37418-000 and 37418000; the
        // customer lives in the first and the request's service address is the second.
        contas().exec("INSERT INTO logradouro (cod_logradouro, tipo, nome_logradouro, cep, cod_bairro)"
                      " VALUES (2, 'AVENIDA', 'BRASIL', '37418000', 1)");
        // The customer has just a Doc_CIC and the request below just a Doc_CNPJ. Both names carry
        // accents and quote marks, so they go in as bound values.
        contas().exec("INSERT INTO Usuario (cod_ligacao, nome, Doc_CNPJ, Doc_CIC, telefone_celular, end_imo, num_imo,"
                      " compl_imo) VALUES (1234, ?, '', '123.456.789-09', '35999887766', 1, '45', 'AP 2')",
                      {QString::fromUtf8("José D'Ávila")});
        req().exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, nome_requerente, Doc_CNPJ, Doc_CIC,"
                   " end_requerente, end_servico, end_num_servico, end_compl_servico, data_requerimento)"
                   " VALUES (77, '202403', ?, '11.222.333/0001-81', '', 0, 2, 100, 'FUNDOS', ?)",
                   {QString::fromUtf8("Maria \"Zé\" Conceição"), QDateTime(QDate(2024, 3, 5), QTime(9, 0))});
        conta(1234, "202403", "0000010324", "150.75");
        req().exec("INSERT INTO Espelho_conta (Num_requerimento, Data_ref_requerimento, Tipo, Indice, valor, dt_venc,"
                   " situacao, GuiaCodBarras) VALUES (77, '202403', 5, 1, 80, ?, '0', '0000020324')",
                   {QDate(2024, 3, 22)});
        // A queue row repeats the slip number and value of its bill, so these must agree with the
        // rows above: 0000010324 with connection 1234, 0000020324 with request 77.
        enfileira(0, 0, 1234, "202403", "150.75", QDate(2024, 3, 1), QDate(2024, 3, 20), "0000010324");
        enfileira(5, 1, 77, "202403", "80.00", QDate(2024, 3, 25), QDate(2024, 3, 22), "0000020324");
        ASSERT_TRUE(pasta.isValid());
    }

    // Replaces the account rather than adding one, so a test can call it again after SetUp and
    // still have a single Cedente and a single Banco row.
    void cedente(int banco, const QString &codigo = "123456")
    {
        contas().exec("DELETE FROM Cedente");
        contas().exec("DELETE FROM Banco");
        contas().exec("INSERT INTO Cedente (Cod_Banco, Cod_Agencia, DvAgencia, conta, dv_conta, Codigo_cedente, especie_doc,"
                      " Aceite, Carteira, Tipo_carteira, Nome_cedente, Local_pagto) VALUES (?, 1234, 5, '5678', '9', ?, 'DM', 'N',"
                      " '17', 19, 'SANEAMENTO', '')",
                      {banco, codigo});
        contas().exec("INSERT INTO Banco (cod_banco, cod_agencia, nome_banco) VALUES (?, 0, 'CAIXA ECONOMICA FEDERAL')",
                      {banco});
    }
    void conta(int ligacao, const QString &ref, const QString &numero, const QString &valor, const QString &situacao = "0")
    {
        contas().exec("INSERT INTO Espelho_conta (cod_ligacao, data_ref, valor_conta, situacao, GuiaCodBarras, dt_venc,"
                      " dt_emissao) VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {ligacao, ref, valor, situacao, numero, QDate(2024, 3, 20), QDate(2024, 3, 1)});
    }
    void enfileira(int tipo, int indice, int num, const QString &ref, const QString &valor, QDate emissao, QDate venc,
                   const QString &numero, int tipoEnvio = 0, int numArq = 0)
    {
        // The file number is bound before the sending type, the reverse of the parameter order.
        contas().exec("INSERT INTO GuiasComRegistro (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio,"
                      " ValorGuia, DataEmissao, DataVencimento, GuiaCodBarras) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {tipo, indice, num, ref, numArq, tipoEnvio, valor, emissao, venc, numero});
    }
    void controle(const QString &tela, int indice, const QString &valor)
    {
        contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, ?, ?, ?)",
                      {rq::estado().Sistema_Contas, tela, indice, valor});
    }
    // Earlier batches: `hoje` of the files' day (opcoes().momento), `ontem`
    // of the day before.
    void lotesAnteriores(int hoje, int ontem)
    {
        // With hoje = 2 and ontem = 3, rows 0 to 2 are dated 14 March at 12:00 with SequencialLote
        // 1, 2, 3, and rows 3 and 4 are dated 15 March at 10:19:30 with 1, 2: the sequence starts
        // again with the day.
        const QDateTime agora = opcoes().momento;
        for (int i = 0; i < ontem + hoje; ++i)
            contas().exec("INSERT INTO ArqGuiasComRegistro (DataGeracaoArq, QtdeGuias, SequencialLote, ValorTotal)"
                          " VALUES (?, 0, ?, 0)",
                          {i < ontem ? QDateTime(agora.date().addDays(-1), QTime(12, 0)) : agora.addSecs(-60),
                           i < ontem ? i + 1 : i - ontem + 1});
    }
    int conta(const QString &sql, const db::Binds &b = {}) { return contas().scalar(sql, b).toInt(); }
    // A file that is absent reads as empty; arquivos() tells the two apart.
    QByteArray arquivo(const QString &nome)
    {
        QFile f(QDir(pasta.path()).filePath(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QByteArray esperado(const QString &nome)
    {
        // The source tree as ctest names it; the compiler's file name may be relative to the build.
        const QString raiz = qEnvironmentVariable("RQ_SOURCE_DIR");
        QFile f(raiz.isEmpty() ? QFileInfo(QString(__FILE__)).dir().filePath("bank/" + nome)
                               : QDir(raiz).filePath("tests/finance/bank/" + nome));
        // The text returned for an absent reference cannot equal an empty result, so the
        // comparison fails and shows the name.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing " + nome.toUtf8());
    }
    QStringList arquivos() const { return QDir(pasta.path()).entryList(QDir::Files); }
    // The records of a file, without their CR LF.
    static QList<QByteArray> registros(const QByteArray &a)
    {
        QList<QByteArray> r = a.split('\n');
        if (!r.isEmpty() && r.back().isEmpty())
            r.removeLast();
        // Drops the last byte without looking at it, so the input must end its records in CR LF.
        for (QByteArray &x : r)
            x.chop(1);
        return r;
    }
    // Empty when equal; else the first record and position that differ.
    static std::string diferenca(const QByteArray &obtido, const QByteArray &esperado)
    {
        if (obtido == esperado)
            return {};
        const auto a = registros(obtido), b = registros(esperado);
        // Runs to the longer of the two; a record one side lacks counts as empty, so a file cut
        // short is reported at its first absent record, position 1.
        for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
            const QByteArray x = i < a.size() ? a[i] : QByteArray(), y = i < b.size() ? b[i] : QByteArray();
            if (x == y)
                continue;
            // ABCX against ABDX stops at p = 2 and is reported as position 3. Latin-1 turns each
            // byte into one character, so the excerpt works for any bytes.
            int p = 0;
            while (p < x.size() && p < y.size() && x[p] == y[p])
                ++p;
            return "record " + std::to_string(i + 1) + " position " + std::to_string(p + 1) + "\n got  [" +
                   QString::fromLatin1(x.mid(p, 60)).toStdString() + "]\n want [" +
                   QString::fromLatin1(y.mid(p, 60)).toStdString() + "]";
        }
        // Reached when the records match but the bytes do not, for example when one file lacks the
        // final line feed.
        return "line ends differ";
    }
    rq::banco::OpcoesRemessa opcoes() const
    {
        rq::banco::OpcoesRemessa o;
        o.momento = QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30));
        return o;
    }
    QTemporaryDir pasta;
};

} // namespace rqtest
