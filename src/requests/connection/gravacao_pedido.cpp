/*
 * Saves a connection request from the texts of its window, in five modes chosen by
 * Atualiza_campos: the request, the connection order, the budget, the connection types and the
 * protocol. Each mode turns box texts into column values, throws with a message for the user when
 * one cannot be converted, and finds its rows by request number and reference date. Modes 1 and 2
 * update rows that must already exist. Nothing here commits or rolls back, so a save that fails
 * halfway is undone only by the caller's transaction. ComSeqContaDesligada wraps every mode.
 */
#include "requests/connection/gravacao_pedido.h"

#include <QHash>
#include <QSet>

#include "common/avisos.h"
#include "common/camposfixos.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/gatilhos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "platform/db/dinheiro.h"
#include "platform/db/retrato.h"
#include "platform/db/trava.h"
#include "requests/common/endereco_personalizado.h"
#include "requests/common/orcamento_requerimento.h"
#include "requests/common/precos.h"
#include "requests/common/releitura.h"
#include "requests/connection/insercao_pedido.h"
#include "requests/connection/orcamento.h"
#include "requests/misc/gravacao.h"

#include <QDateTime>
#include <QHash>
#include <stdexcept>

namespace rq::ligacao {

namespace {

// The text becomes UTF-8 in the exception, so whoever catches it must decode it as UTF-8 to keep
// the accents.
[[noreturn]] void falhaPl(const QString &texto)
{
    throw std::runtime_error(texto.toStdString());
}

// Returns the trimmed text, or a single blank when nothing is left. Columns filled through this
// hold " " for an empty box, which a query comparing with NULL will not find.
QString ouBrancoPl(const QString &t)
{
    const QString a = t.trimmed();
    return a.isEmpty() ? QString(" ") : a;
}

qint64 numeroPl(const QString &t) { return fixo::ValorNumerico(t); }

// An amount typed in the workstation's format; 0 for an empty box.
db::Dinheiro valorPl(const QString &t, const char *campo)
{
    if (t.trimmed().isEmpty())
        return {};
    // Text that cannot be read as an amount stops the save instead of counting as zero. campo only
    // names the box in the message.
    const auto v = requests::LeValor(t);
    if (!v)
        falhaPl(u("Valor inválido em ") + campo + " (\"" + t.trimmed() + u("\"). Verifique...!"));
    return *v;
}

// The date of a box "dd/mm/yyyy" (its eight digits); invalid otherwise.
QDate diaPl(const QString &t)
{
    // Separators are dropped before the parts are cut: "05/03/2024" becomes "05032024" and then 5
    // March 2024. Eight digits are not enough by themselves, since "31/02/2024" still gives an
    // invalid QDate.
    const QString d = Somente_Numeros(t);
    return d.size() == 8 ? QDate(d.mid(4, 4).toInt(), d.mid(2, 2).toInt(), d.left(2).toInt()) : QDate();
}

// "Date or zero": an empty box is the server's zero date; a box that holds
// no valid date fails the write.
QVariant dataOuZeroPl(const QString &t, const char *campo)
{
    // Emptiness is judged by the digits, so a box holding only its separators counts as empty and
    // does not fail.
    if (Somente_Numeros(t).isEmpty())
        return kDataZeroServidor;
    const QDate d = diaPl(t);
    if (!d.isValid())
        falhaPl(u("Data inválida em ") + campo + " (\"" + t.trimmed() + u("\"). Verifique...!"));
    return d.startOfDay();
}

// A birth date never fails: what is not a date is the zero date.
QVariant nascimentoPl(const QString &t)
{
    const QDate d = diaPl(t);
    return d.isValid() ? QVariant(d.startOfDay()) : QVariant(kDataZeroServidor);
}

// The connection code of the satellite rows: the first five characters.
qint64 codigoLigacaoPl(const QString &t)
{
    // Cutting at five keeps a check digit that follows out of the number: "12345-6" gives 12345.
    return t.trimmed().isEmpty() ? 0 : numeroPl(t.left(5));
}

// Only the three texts below are recognised, compared exactly after trimming. Everything else, an
// empty box included, is stored as 1.
int tipoCobrancaPl(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t == u("Sem cobrança"))
        return 0;
    if (t == u("Cobrança imediata e OS parcelada"))
        return 2;
    if (t == u("Cobrança efetuada no Ruvado v Eroriza"))
        return 3;
    return 1;
}

// A column list and its values, written by one statement.
struct ColunasPl {
    // The two lists run in parallel: the value at a position belongs to the name at the same
    // position. Code that appends to them directly, as dadosRedePl does, must add as many values
    // as names.
    QStringList nomes;
    db::Binds valores;
    void poe(const char *nome, const QVariant &v)
    {
        nomes << QString::fromLatin1(nome);
        // A text no box gave (a caller without the window) is empty, not NULL.
        valores << (v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant(QString("")) : v);
    }
    void atualiza(db::Connection &c, const QString &tabela, const QString &onde, const db::Binds &chave) const
    {
        // Names "a" and "b" give "SET a = ?, b = ? WHERE ...", so the column values must be bound
        // before those of the key. At least one column is needed for a valid statement.
        c.exec("UPDATE " + tabela + " SET " + nomes.join(" = ?, ") + " = ? WHERE " + onde, valores + chave);
    }
    // With the row as the window loaded it: only the columns whose value
    // differs from it, compared with the row as stored now (db::Retrato).
    void atualiza(db::Connection &c, const QString &tabela, const QString &onde, const db::Binds &chave,
                  const std::optional<db::Row> &carregado, const db::Reserva *propria) const
    {
        // Without a loaded row there is nothing to compare with, and every column is written.
        if (!carregado) {
            atualiza(c, tabela, onde, chave);
            return;
        }
        db::Retrato r(tabela, onde, chave);
        r.lembra(*carregado);
        QVector<db::Alteracao> mudou;
        for (int i = 0; i < nomes.size(); ++i) {
            const int k = carregado->index(nomes[i]);
            // A column the loaded row does not have cannot be compared, so it is always written;
            // the last member of the entry marks that case.
            if (k < 0 || !db::mesmoValor(valores[i], carregado->at(k)))
                mudou.push_back({nomes[i], valores[i], k < 0});
        }
        r.grava(c, mudou, propria);
    }
    void insere(db::Connection &c, const QString &tabela) const
    {
        // Three columns give "?, ?, ?". The key columns must have been added with poe beforehand,
        // as there is no separate key here.
        c.exec("INSERT INTO " + tabela + " (" + nomes.join(", ") + ") VALUES (" +
                   QStringList(nomes.size(), "?").join(", ") + ")",
               valores);
    }
};

// The request's automatic bank debit; only its first row is looked at.
void debitoAutomaticoPl(db::Connection &c, const DadosPedido &d, const QString &ref)
{
    const QString tabela = tabContas(c, "DadosAdicionaisUsuario08");
    // The ordering makes the first row the same one at each save, which matters because only that
    // row is changed.
    const db::Rows linhas = c.query("SELECT cod_ligacao, cod_banco, cod_agencia, TipoOperacao, situacao FROM " +
                                        tabela +
                                        " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                        "ORDER BY cod_ligacao, cod_banco, cod_agencia, TipoOperacao",
                                    {d.numRequerimento, ref});
    const QString onde = "num_requerimento = ? AND data_ref_requerimento = ? AND cod_ligacao = ? AND cod_banco = ? "
                         "AND cod_agencia = ? AND TipoOperacao = ?";
    db::Binds chave;
    // The key is taken from the stored row and not from the boxes. The update below may change
    // connection, bank and agency, which are part of the condition, so it has to look for the old
    // values.
    if (!linhas.isEmpty()) {
        const db::Row &r = linhas.front();
        chave = {d.numRequerimento, ref, r.integer("cod_ligacao"), r.integer("cod_banco"), r.integer("cod_agencia"),
                 r.integer("TipoOperacao")};
    }
    // An empty bank box means that the request has no automatic debit, and a row left from an
    // earlier save is cancelled or removed.
    if (d.bancoAgencia.trimmed().isEmpty()) {
        if (linhas.isEmpty())
            return;
        // A debit already sent to the bank is cancelled, not forgotten.
        if (linhas.front().integer("situacao") == 2)
            c.exec("UPDATE " + tabela + " SET situacao = 3 WHERE " + onde, chave);
        else
            c.exec("DELETE FROM " + tabela + " WHERE " + onde, chave);
        return;
    }
    // Account and check digit are joined without a separator, "12345" and "6" giving "123456". The
    // same joined form is checked for duplicates and stored.
    const QString conta = d.contaCorrente.trimmed() + d.dvContaCorrente.trimmed();
    // The bank is read from positions 1 to 3 and the agency from 7 to 10, so "001 - 1234" gives 1
    // and 1234.
    const qint64 banco = numeroPl(fixo::Pedaco(d.bancoAgencia, 1, 3));
    const qint64 agencia = numeroPl(fixo::Pedaco(d.bancoAgencia, 7, 4));
    // The window's check ran before this transaction: asked again under the
    // table's lock, so two requests saved at once never share an account.
    if (!d.contaCorrente.trimmed().isEmpty()) {
        db::lockTable(c, tabela);
        // A clash has an exception type of its own, which lets a caller tell it from the
        // conversion errors thrown by falhaPl. With an empty account neither the lock nor the
        // check happens.
        if (const auto outra = ContaJaCadastrada(c, d.codLigacao, conta, banco, agencia, d.numRequerimento, ref))
            throw ContaJaUsada(outra->toStdString());
    }
    ColunasPl v;
    v.poe("cod_ligacao", codigoLigacaoPl(d.codLigacao));
    v.poe("ContaCorrente", conta);
    v.poe("cod_banco", banco);
    v.poe("cod_agencia", agencia);
    // An existing debit keeps its situation, dates and operation type; only the four columns above
    // change. The starting values further down are for a new row.
    if (!linhas.isEmpty()) {
        v.atualiza(c, tabela, onde, chave);
        return;
    }
    v.poe("num_requerimento", d.numRequerimento);
    v.poe("data_ref_requerimento", ref);
    v.poe("situacao", 0);
    v.poe("DtVenc_Envio", kDataZeroServidor);
    v.poe("Dt_InclusaoDco", kDataZeroServidor);
    v.poe("TipoOperacao", 0);
    v.poe("Motivo_CancelaDCO", QString(""));
    v.insere(c, tabela);
}

// The category letter of the waste-fee row: the last economies box filled.
QVariant categoriaResiduoPl(const DadosPedido &d)
{
    static const char *letras[] = {"A", "B", "C", "D", "O"};
    // Later boxes overwrite earlier ones: with the first and third filled the result is "C". With
    // none filled the QVariant stays invalid, and inscricoesPl then leaves the column out.
    QVariant categoria;
    for (int i = 0; i < 5; ++i)
        if (!d.economias[i].trimmed().isEmpty())
            categoria = QString(letras[i]);
    return categoria;
}

// Cadastral inscriptions with their waste-fee data, and the agreements.
void inscricoesPl(db::Connection &c, const DadosPedido &d, const QString &ref)
{
    // The rows are deleted and written again from the window's list at each save, so a row removed
    // there disappears here too. Conversions happen between the statements, and a bad value found
    // late relies on the caller's transaction to bring the deleted rows back.
    const db::Binds chave{d.numRequerimento, ref};
    const QString onde = " WHERE num_requerimento = ? AND data_ref_requerimento = ?";
    c.exec("DELETE FROM PEDIDO_LIGACAODADOSADIC06" + onde, chave);
    // Mode 7 replaces them too: adding a further set at every save would
    // repeat the inscriptions.
    if (d.tabelaLixo == 2 || d.tabelaLixo == 7)
        c.exec("DELETE FROM Pedido_LigacaoDadosAdic06b" + onde, chave);
    // Modes 2 and 7 are the ones that also keep a waste-fee row for each inscription. This must
    // agree with the delete above, or old rows would pile up.
    const bool comDados = d.tabelaLixo == 7 || d.tabelaLixo == 2;
    auto ou = [](const QString &col, const QVariant &senao) {
        return col.trimmed().isEmpty() ? senao : QVariant(col);
    };
    // An empty cell counts as 0, but text that is not a whole number stops the save: "12a" fails
    // and is not read as 12.
    auto inteiro = [](const QString &col) -> QVariant {
        if (col.trimmed().isEmpty())
            return 0;
        bool ok = false;
        const int n = col.trimmed().toInt(&ok);
        if (!ok)
            falhaPl(u("Código inválido na inscrição cadastral (\"") + col.trimmed() + u("\"). Verifique...!"));
        return n;
    };
    // This box decides whether the list is read at all. When it is empty the inscriptions deleted
    // above are not written again.
    if (!d.inscricaoCad.trimmed().isEmpty()) {
        for (int i = 0; i < d.inscricoes.size() && i < 1000; ++i) {
            QStringList l = d.inscricoes[i];
            // Short rows are filled up with empty cells because the code below reads up to index
            // 10.
            while (l.size() < 11)
                l << QString();
            // The first row with an empty first cell ends the list, and rows after it are ignored.
            // A row marked 999999 is only skipped, and the loop goes on.
            if (l[0].trimmed().isEmpty())
                break;
            if (l[0].trimmed() == "999999")
                continue;
            if (comDados) {
                ColunasPl b;
                b.poe("Num_requerimento", d.numRequerimento);
                b.poe("Data_ref_requerimento", ref);
                b.poe("InscricaoCad", l[1]);
                b.poe("Ocupacao", inteiro(l[4]));
                b.poe("Tipo_Pavimentacao", inteiro(l[5]));
                // An empty cell has a different default in each mode: "N" in mode 7 and "S" in
                // mode 2.
                b.poe("Lixo", ou(l[6], d.tabelaLixo == 7 ? "N" : "S"));
                b.poe("Residuo_Saude", ou(l[7], "N"));
                b.poe("Iluminacao_publ", ou(l[8], "N"));
                b.poe("Pavimentacao", ou(l[9], "N"));
                // Empty means 1 here, whereas inteiro alone would turn it into 0.
                b.poe("Cobranca", l[10].trimmed().isEmpty() ? QVariant(1) : inteiro(l[10]));
                b.insere(c, "Pedido_LigacaoDadosAdic06b");
            }
            ColunasPl a;
            a.poe("num_requerimento", d.numRequerimento);
            a.poe("data_ref_requerimento", ref);
            a.poe("InscricaoCad", l[1]);
            a.poe("Categoria", l[2]);
            a.poe("Area_construida", valorPl(l[3], "Area_construida").paraBanco());
            a.insere(c, "PEDIDO_LIGACAODADOSADIC06");
        }
    } else if (d.tabelaLixo == 2 && d.cobrarResiduo) {
        // Without an inscription, mode 2 still records the waste-fee choice, in one pair of rows
        // with an empty inscription. The choice is compared with 0: 0 stores "S" and any other
        // value "N".
        ColunasPl b;
        b.poe("Num_requerimento", d.numRequerimento);
        b.poe("Data_ref_requerimento", ref);
        b.poe("InscricaoCad", QString(""));
        b.poe("Ocupacao", 0);
        b.poe("Tipo_Pavimentacao", 0);
        b.poe("Lixo", *d.cobrarResiduo == 0 ? "S" : "N");
        b.poe("Residuo_Saude", "N");
        b.poe("Iluminacao_publ", "N");
        b.poe("Pavimentacao", "N");
        b.poe("Cobranca", 1);
        b.insere(c, "Pedido_LigacaoDadosAdic06b");
        ColunasPl a;
        a.poe("num_requerimento", d.numRequerimento);
        a.poe("data_ref_requerimento", ref);
        a.poe("InscricaoCad", QString(""));
        // With no economies box filled the column is left out of the insert, and the table's own
        // default applies.
        if (const QVariant cat = categoriaResiduoPl(d); cat.isValid())
            a.poe("Categoria", cat);
        a.poe("Area_construida", 0);
        a.insere(c, "PEDIDO_LIGACAODADOSADIC06");
    }

    c.exec("DELETE FROM Pedido_LigacaoDadosAdic03" + onde, chave);
    // Each line starts with the end date in eight characters and ends with the agreement's code in
    // three, so "31/12/25 ... 012" is agreement 12 until 31 December 2025. A single bad date fails
    // the whole save.
    for (const QString &linha : d.convenios) {
        const QDate fim = DataConvenio(linha);
        if (!fim.isValid())
            falhaPl(u("Data final do convênio inválida (\"") + linha.left(8) + u("\"). Verifique...!"));
        c.exec("INSERT INTO Pedido_LigacaoDadosAdic03 (num_requerimento, data_ref_requerimento, codConvenio, "
               "Data_final) VALUES (?, ?, ?, ?)",
               {d.numRequerimento, ref, numeroPl(linha.right(3)), fim.startOfDay()});
    }
}

void servicosLotePl(db::Connection &c, const DadosPedido &d, const QString &ref)
{
    // Only the exact text "Sim" counts as yes; an empty box is stored as "N".
    auto sim = [](const QString &t) { return t.trimmed() == "Sim" ? "S" : "N"; };
    ColunasPl v;
    v.poe("Passeio", sim(d.passeio));
    v.poe("ColetaLixo", sim(d.coletaLixo));
    v.poe("LimpezaPub", sim(d.limpezaPub));
    v.poe("TerrenoBaldio", sim(d.terrenoBaldio));
    v.poe("testada", valorPl(d.testada, "testada").paraBanco());
    const QString onde = "num_requerimento = ? AND data_ref_requerimento = ?";
    const db::Binds chave{d.numRequerimento, ref};
    // The row may not exist yet, and an update would then change nothing without reporting it. The
    // look-up decides between update and insert, and the key columns are added for the insert
    // only.
    if (c.scalar("SELECT 1 FROM Pedido_LigacaoDadosAdic07 WHERE " + onde, chave).isValid()) {
        v.atualiza(c, "Pedido_LigacaoDadosAdic07", onde, chave);
        return;
    }
    v.poe("num_requerimento", d.numRequerimento);
    v.poe("data_ref_requerimento", ref);
    v.insere(c, "Pedido_LigacaoDadosAdic07");
}

// Updates the request's main row and then the tables that hang on it: personalised address, bank
// debit, inscriptions and, for some setups, the lot services. The stored row is read first because
// its situation, type and date decide what some columns receive. The result carries the request
// type in force after the save.
Gravado modoRequerimentoPl(db::Connection &c, const DadosPedido &d)
{
    const QString ref = d.dataRefRequerimento.trimmed();
    const QString onde = "num_requerimento = ? AND data_ref_requerimento = ?";
    const db::Binds chave{d.numRequerimento, ref};
    const db::Rows atual =
        c.query("SELECT situacao, tipo_requerimento, data_requerimento FROM Requerimento WHERE " + onde, chave);
    if (atual.isEmpty())
        falhaPl(u("Requerimento não encontrado para gravação. Verifique...!"));
    const db::Row &linha = atual.front();
    Gravado g;

    // Conversions first: a box that cannot be written fails before any row.
    const QDate dataBox = diaPl(d.dataRequerimento);
    if (!dataBox.isValid())
        falhaPl(u("Data do requerimento inválida (\"") + d.dataRequerimento.trimmed() + u("\"). Verifique...!"));
    const QVariant deferimentoData = dataOuZeroPl(d.deferimentoData, "deferimento_data");
    const QVariant agendamento = dataOuZeroPl(d.dataAgendamento, "data_agendamentoOS");
    const db::Dinheiro desconto = valorPl(d.desconto, "desconto");
    // The note of the connection's account is put in front of the remark, and ObservacaoPedido
    // keeps it from being added again at the next save. An empty box reaches it as a single blank.
    const QString observacao = ObservacaoPedido(ouBrancoPl(d.observacao), Busca_ObsConta(qint32(numeroPl(d.codLigacao))));

    ColunasPl v;
    v.poe("nome_requerente", d.nomeRequerente.trimmed());
    v.poe("end_requerente", d.endRequerente);
    v.poe("end_num_requerente", numeroPl(d.endNumRequerente));
    v.poe("end_compl_requerente", ouBrancoPl(d.endComplRequerente));
    v.poe("telefone_celular_requerente", ouBrancoPl(d.celRequerente));
    v.poe("EmailRequerente", ouBrancoPl(d.emailRequerente));
    v.poe("telefone", ouBrancoPl(d.telefone));
    v.poe("telefone_celular", ouBrancoPl(d.telefoneCelular));
    v.poe("Telefone_Comercial", ouBrancoPl(d.telefoneComercial));
    v.poe("telefone_prop", ouBrancoPl(d.telefoneProp));
    v.poe("telefone_celular_prop", ouBrancoPl(d.telefoneCelularProp));
    v.poe("Telefone_Comercial_prop", ouBrancoPl(d.telefoneComercialProp));
    v.poe("doc_Rg", ouBrancoPl(d.rg));
    v.poe("Doc_CIC", diversos::CpfPontuado(d.cpf));
    v.poe("Doc_CNPJ", diversos::CnpjPontuado(d.cnpj));
    v.poe("doc_rg_prop", ouBrancoPl(d.rgProp));
    v.poe("doc_cic_prop", diversos::CpfPontuado(d.cpfProp));
    v.poe("doc_cnpj_prop", diversos::CnpjPontuado(d.cnpjProp));
    v.poe("Email", ouBrancoPl(d.email));
    v.poe("Data_Nascimento", nascimentoPl(d.dataNascimento));
    v.poe("Data_Nascimento_prop", nascimentoPl(d.dataNascimentoProp));
    v.poe("Email_Prop", ouBrancoPl(d.emailProp));
    v.poe("documentos_apresentados", ouBrancoPl(d.documentos));
    v.poe("end_servico", d.endServico);
    v.poe("end_num_servico", numeroPl(d.endNumServico));
    v.poe("end_compl_servico", ouBrancoPl(d.endComplServico));
    v.poe("end_servico_lado_direito", d.ladoDireito);
    v.poe("end_servico_lado_esquerdo", d.ladoEsquerdo);
    v.poe("mapa_cadastral", MapaCadastralPedido(d));
    v.poe("Observacao", observacao);
    // Any other text adds no column, and the stored value then stays as it was.
    const QString os = d.osConfirmada;
    if (os == "SIM")
        v.poe("OSconfirmada", "S");
    else if (os == "SIM - VISTORIA")
        v.poe("OSconfirmada", "Y");
    else if (os == u("NÃO"))
        v.poe("OSconfirmada", "N");
    // The time of the first save stays while the date is unchanged.
    const QDateTime guardada = ParaDataHora(linha.value("data_requerimento"));
    // The time is passed through text to drop the milliseconds, so 14:05:09.873 is stored as
    // 14:05:09. A stored date that is missing or differs from the box gets the current time.
    if (!guardada.isValid() || guardada.date() != dataBox)
        v.poe("data_requerimento",
              QDateTime(dataBox, QTime::fromString(QTime::currentTime().toString("hh:mm:ss"), "hh:mm:ss")));
    v.poe("Num_Protocolo", numeroPl(d.numProtocolo));
    // Whatever is neither "SIM" nor "NÃO", an empty box included, is stored as "I".
    v.poe("deferimento", d.deferimento == "SIM" ? "S" : d.deferimento == u("NÃO") ? "N" : "I");
    v.poe("deferimento_data", deferimentoData);
    // Below situation 5 the two columns are kept in step: without "SIM" the connection code is
    // stored as 0 even if its box is filled. A NULL situation takes the other branch.
    if (!linha.isNull("situacao") && linha.integer("situacao") < 5) {
        const bool possui = d.possuiLigacao == "SIM";
        v.poe("possui_ligacao", possui ? "S" : "N");
        v.poe("Cod_ligacao", possui ? numeroPl(d.codLigacao) : 0);
    } else {
        // Here the code is stored whatever the other box says, and that box gives its first
        // letter, or "N" when it is empty.
        v.poe("Cod_ligacao", numeroPl(d.codLigacao));
        v.poe("possui_ligacao", d.possuiLigacao.trimmed().isEmpty() ? QString("N") : d.possuiLigacao.left(1));
    }
    v.poe("observacaoReq", ouBrancoPl(d.observacaoReq));
    v.poe("observacaoConta", ouBrancoPl(d.obsConta));
    v.poe("data_agendamentoOS", agendamento);
    v.poe("Tipo_Cobranca", tipoCobrancaPl(d.tipoCobranca));
    v.poe("Obs_conta_usuario", QString(""));
    v.poe("Bloqueia_NovaVistoria", "N");
    v.poe("desconto", desconto.paraBanco());
    v.poe("parcelas", numeroPl(d.parcelas));
    // Code 0 means that no type was given. The stored type is then left alone, and the result
    // reports it in place of the 0.
    if (d.codRequerimento != 0)
        v.poe("Tipo_requerimento", d.codRequerimento);
    g.tipoRequerimento = d.codRequerimento != 0 ? d.codRequerimento : linha.integer("tipo_requerimento");
    requests::SeguraNomeados(c, {d.codRequerimento, u("Tipo de requerimento")},
                             {{d.endRequerente, u("Endereço do requerente")},
                              {d.endServico, u("Endereço do serviço")},
                              {d.ladoDireito, u("Lado direito")},
                              {d.ladoEsquerdo, u("Lado esquerdo")}});
    v.atualiza(c, "Requerimento", onde, chave, d.requerimentoCarregado, d.reserva);

    requests::GravaEnderecoPersonalizado(c, d.numRequerimento, ref, 2, 2, codigoLigacaoPl(d.codLigacao), d.arrayEndRequerente);
    debitoAutomaticoPl(c, d, ref);
    inscricoesPl(c, d, ref);
    // The lot services have their own switch, separate from tabelaLixo, which steers the
    // inscriptions. The same number in both does not tie them together.
    if (d.utilizaTabAdicional == 7)
        servicosLotePl(c, d, ref);
    return g;
}

// These helpers compare the box text exactly, without trimming or changing case. Text they do not
// know, an empty box included, becomes "0" or 0 and raises no error.
QString ladoRedePl(const QString &t) { return t == "LADO PAR" ? "P" : t == "LADO IMPAR" ? "I" : "0"; }
QString ladoRamalPl(const QString &t)
{
    return t == "ESQUERDO" ? "E" : t == "DIREITO" ? "D" : t == "MEIO" ? "M" : "0";
}
// Unlike the side of a branch, the reference has no middle: "MEIO" gives "0" here and "M" in
// ladoRamalPl.
QString referenciaRamalPl(const QString &t) { return t == "ESQUERDO" ? "E" : t == "DIREITO" ? "D" : "0"; }
int conservacaoPl(const QString &t) { return t == "BOM" ? 1 : t == "RUIM" ? 2 : 0; }
int pavimentacaoPl(const QString &t)
{
    return t == "ASFALTO" ? 1 : t == "BLOQUETE" ? 2 : t == "TERRA" ? 3 : t == "PEDRA" ? 4 : 0;
}

// The network data of the order in the accounts database.
void dadosRedePl(db::Connection &c, const DadosPedido &d, qint64 numPedido, qint64 anoPedido)
{
    // The order is fixed: water main, water branch, sewer main, sewer branch. The arrays of
    // suffixes, places and materials below follow it, and the even positions are the mains.
    const DadosRede *canos[] = {&d.redeAgua, &d.ramalAgua, &d.redeEsgoto, &d.ramalEsgoto};
    // Every conversion before the row is looked at.
    db::Dinheiro medidas[4][3];
    bool algumaMedida = false, algumMaterial = false;
    for (int i = 0; i < 4; ++i) {
        const QString *m[] = {&canos[i]->extensao, &canos[i]->profundidade, &canos[i]->diametro};
        for (int k = 0; k < 3; ++k) {
            medidas[i][k] = valorPl(*m[k], "dados de rede");
            algumaMedida = algumaMedida || !m[k]->trimmed().isEmpty();
        }
        algumMaterial = algumMaterial || canos[i]->material.has_value();
    }
    const qint64 macro = numeroPl(d.macro);
    const QString tabela = tabContas(c, "DadosAdicionaisUsuario02");
    const QString onde = "num_pedido = ? AND ano_pedido = ?";
    const db::Binds chave{numPedido, anoPedido};
    const bool existe = c.scalar("SELECT 1 FROM " + tabela + " WHERE " + onde, chave).isValid();
    // A new row is created only for a measure, a material or a macro number. A side, a place, a
    // conservation or a paving filled alone does not create one.
    if (!existe && !algumaMedida && !algumMaterial && macro == 0)
        return;

    ColunasPl v;
    v.poe("macro", macro);
    const char *sufixos[] = {"rede_agua", "ramal_agua", "rede_esgoto", "ramal_esgoto"};
    // Branches have no place column, hence the null entries. poe must not receive them, which is
    // why its call stays inside the branch for mains.
    const char *locais[] = {"Loc_Rede_Agua", nullptr, "Loc_Rede_Esgo", nullptr};
    const char *materiais[] = {"Cod_RedeMat_Agua", "Cod_RamalMat_Agua", "Cod_RedeMat_Esgo", "Cod_RamalMat_Esgo"};
    for (int i = 0; i < 4; ++i) {
        const DadosRede &r = *canos[i];
        const QString s = QString::fromLatin1(sufixos[i]);
        const bool rede = i % 2 == 0;
        // The names are put together at run time, so they are appended to both lists by hand. For
        // position 1 they are lado_ramal_agua, ref_ramal_agua, extensao_ramal_agua and so on.
        v.nomes << "lado_" + s;
        v.valores << (rede ? ladoRedePl(r.lado) : ladoRamalPl(r.lado));
        if (rede)
            v.poe(locais[i], r.local.value_or(0));
        else {
            v.nomes << "ref_" + s;
            v.valores << referenciaRamalPl(r.referencia);
        }
        v.nomes << "extensao_" + s << "profundidade_" + s << "Diametro_" + s;
        v.valores << medidas[i][0].paraBanco() << medidas[i][1].paraBanco() << medidas[i][2].paraBanco();
        v.poe(materiais[i], r.material.value_or(0));
    }
    for (int i = 0; i < 4; ++i) {
        v.nomes << "conservacao_" + QString::fromLatin1(sufixos[i]);
        v.valores << conservacaoPl(canos[i]->conservacao);
    }
    for (int i = 0; i < 4; ++i) {
        v.nomes << "pavimentacao_" + QString::fromLatin1(sufixos[i]);
        v.valores << pavimentacaoPl(canos[i]->pavimentacao);
    }
    // An existing row is overwritten whatever the boxes hold.
    if (existe) {
        v.atualiza(c, tabela, onde, chave);
        return;
    }
    // The key and a connection code of 0 are added for a new row only, so an update leaves the
    // stored connection code alone.
    v.poe("cod_ligacao", 0);
    v.poe("num_pedido", numPedido);
    v.poe("ano_pedido", anoPedido);
    v.insere(c, tabela);
}

// Updates the connection order, replaces its macro-meter links, stores the mailing address and
// finishes with the network data. The order's number and year are read from the stored row because
// dadosRedePl uses them as its key.
void modoPedidoPl(db::Connection &c, const DadosPedido &d)
{
    const QString ref = d.dataRefRequerimento.trimmed();
    const QString onde = "num_requerimento = ? AND data_ref_requerimento = ?";
    const db::Binds chave{d.numRequerimento, ref};
    const db::Rows atual = c.query("SELECT num_pedido, ano_pedido FROM Pedido_ligacao WHERE " + onde, chave);
    if (atual.isEmpty())
        falhaPl(u("Pedido de ligação não encontrado para gravação. Verifique...!"));
    const qint64 numPedido = atual.front().integer("num_pedido"), anoPedido = atual.front().integer("ano_pedido");

    const db::Dinheiro extensao = valorPl(d.extensaoTerreno, "extensao_terreno");
    const db::Dinheiro area = valorPl(d.areaConstruida, "area_construida");
    const QString servicosAux = ServicosAuxPedido(d.servicosAux);
    // Codes of five characters make twelve fit exactly into 60; a thirteenth would give 65 and
    // stop the save here, before any row is changed.
    if (servicosAux.size() > 60)
        falhaPl(u("Atenção...! Podem ser gravados no máximo 12 serviços auxiliares. Verifique...!"));

    const QString usuario = d.nomeUsuario.trimmed(), dono = d.nomeProprietario.trimmed();
    const QString requerente = d.nomeRequerente.trimmed();
    ColunasPl v;
    // User and owner stand in for each other, and the requester comes last. With only the owner
    // filled both columns get the owner's name; with neither, both get the requester's.
    v.poe("nome_usuario", !usuario.isEmpty() ? usuario : !dono.isEmpty() ? dono : requerente);
    v.poe("nome_proprietario", !dono.isEmpty() ? dono : !usuario.isEmpty() ? usuario : requerente);
    v.poe("nome_mae", d.nomeMae.trimmed());
    v.poe("nome_pai", d.nomePai.trimmed());
    v.poe("nome_mae_prop", d.nomeMaeProp.trimmed());
    v.poe("nome_pai_prop", d.nomePaiProp.trimmed());
    v.poe("economias", EconomiasPedido(d));
    v.poe("tipo_cobranca", numeroPl(d.tipoCobrancaCad.left(2)));
    // An empty box means "S" for the cut order and the fine, while ICMS and active debt take their
    // defaults from the data handed in.
    v.poe("sai_ordem_corte", d.saiOrdemCorte.trimmed().isEmpty() ? QString("S") : d.saiOrdemCorte.trimmed());
    v.poe("sujeita_multa", d.sujeitaMulta.trimmed().isEmpty() ? QString("S") : d.sujeitaMulta.trimmed());
    v.poe("sujeita_icms", d.sujeitaIcms.trimmed().isEmpty() ? d.icmsPadrao.trimmed() : d.sujeitaIcms.trimmed());
    v.poe("sujeita_divAtiva",
          d.sujeitaDivAtiva.trimmed().isEmpty() ? d.divAtivaPadrao.trimmed() : d.sujeitaDivAtiva.trimmed());
    v.poe("vencimento", VencimentoPedido(d.vencimento, d.vencimentoRef));
    v.poe("condominio", CondominioPedido(d.condominio, d.tipoRateio));
    const QString entrega = d.tipoEntregaConta.trimmed();
    // Any text other than these three, an empty box included, is stored as 0.
    v.poe("TipoEntregaConta", entrega == "Retida (em outra rota)" ? 1
                              : entrega == "via Correio"          ? 2
                              : entrega == "via Internet"         ? 3
                                                                  : 0);
    v.poe("end_corr", d.endCorr);
    v.poe("end_num_corr", numeroPl(d.endNumCorr));
    v.poe("end_compl_corr", ouBrancoPl(d.endComplCorr));
    // The lot box is cut by position: sector 1 to 2, block 3 to 5, sub-block 6 to 8, lot 9 to 11
    // and sub-lot 12 to 14. "01002A  003" begins with sector 1, block 2, sub-block "A" and lot 3.
    const bool semLote = d.cadLote.trimmed().isEmpty();
    v.poe("CadSetor", semLote ? 0 : numeroPl(fixo::Pedaco(d.cadLote, 1, 2)));
    v.poe("CadQuadra", semLote ? 0 : numeroPl(fixo::Pedaco(d.cadLote, 3, 3)));
    v.poe("CadSubQuadra", semLote ? QString("") : fixo::Pedaco(d.cadLote, 6, 3).trimmed());
    v.poe("CadLote", semLote ? 0 : numeroPl(fixo::Pedaco(d.cadLote, 9, 3)));
    v.poe("CadSubLote", semLote ? QString("") : fixo::Pedaco(d.cadLote, 12, 3).trimmed());
    v.poe("obs_conta", ouBrancoPl(d.obsContaLigacao));
    v.poe("obs_leitura", ouBrancoPl(d.obsLeitura));
    v.poe("cod_servico_aux", servicosAux);
    v.poe("extensao_terreno", extensao.paraBanco());
    v.poe("area_construida", area.paraBanco());
    v.poe("Reservatorio", numeroPl(d.reservatorio));
    v.poe("Hidrometro", d.hidrometro.trimmed().isEmpty() ? QString("") : d.hidrometro.toUpper());
    v.poe("Diametro_Hidr", d.diametroHidr.trimmed());
    v.atualiza(c, "Pedido_ligacao", onde, chave, d.pedidoCarregado, d.reserva);

    // Macro-meter links: replaced at every save.
    c.exec("DELETE FROM Pedido_LigacaoMacro WHERE " + onde, chave);
    // Only "NÃO" stores the listed connections, each with Macro 0: "12345-6" becomes code 12345
    // and digit 6. With an empty list no row remains. Any other text stores a single row with code
    // 0 and Macro 1.
    if (d.ligacaoMacro.trimmed() == u("NÃO")) {
        for (const QString &l : d.linhasMacro)
            c.exec("INSERT INTO Pedido_LigacaoMacro (Num_requerimento, Data_ref_requerimento, Cod_ligacao, Dv_ligacao, "
                   "Macro) VALUES (?, ?, ?, ?, 0)",
                   chave + db::Binds{numeroPl(l.left(5)), numeroPl(fixo::Pedaco(l, 7, 1))});
    } else {
        c.exec("INSERT INTO Pedido_LigacaoMacro (Num_requerimento, Data_ref_requerimento, Cod_ligacao, Macro) "
               "VALUES (?, ?, 0, 1)",
               chave);
    }

    const QString corresp = d.arrayEndCorresp;
    requests::GravaEnderecoPersonalizado(c, d.numRequerimento, ref, 0, int(numeroPl(fixo::Pedaco(corresp, 161, 1))),
                                         codigoLigacaoPl(d.codLigacao), corresp);
    dadosRedePl(c, d, numPedido, anoPedido);
}

// Adds the budget lines the request does not have yet and leaves the stored ones untouched, so a
// changed amount on a known service is not written by this mode.
void modoOrcamentoPl(db::Connection &c, const DadosPedido &d)
{
    const QString ref = d.dataRefRequerimento.trimmed();
    const db::Dinheiro aPagar = valorPl(d.valorAPagar, "valor a pagar");
    // The down payment is turned into a share of the total, which has no meaning when there is
    // nothing to pay; the share is then zero.
    const db::Dinheiro percentual =
        aPagar.zero() ? db::Dinheiro() : PercentualEntrada(valorPl(d.valorEntrada, "entrada"), aPagar);
    const int parcelas = int(numeroPl(d.parcelas));
    const db::Dinheiro desconto = valorPl(d.desconto, "desconto");
    // valorPl reads amounts in the workstation's format, so the hour quantity built below has to
    // use the same decimal separator.
    const QString separador = QLocale().decimalPoint();
    // The services the request has already: kept as they are.
    QSet<qint64> gravados;
    for (const db::Row &r : c.query("SELECT cod_servico_e_outros FROM Orcamento WHERE num_requerimento = ? AND "
                                    "data_ref_requerimento = ? AND origem = 1",
                                    {d.numRequerimento, ref}))
        gravados.insert(r.integer("cod_servico_e_outros"));
    // Each line is read by position: description 5 to 34, quantity 35 to 43, amount 44 to 53,
    // service code 64 to 67 and connection type 69 to 71. A change in how the window lays out its
    // lines has to be repeated here.
    for (const QString &linha : d.linhasOrcamento) {
        const db::Dinheiro valor = valorPl(fixo::Pedaco(linha, 44, 10), "valor do orçamento");
        ValorDividido partes;
        // Without instalments both parts stay zero, and only the full amount is stored.
        if (parcelas > 0) {
            partes = DefineValor(d.tipoCobranca, valor, percentual, desconto, parcelas);
            if (!CobraPrimeiraParcela(d.tipoCobranca))
                partes.primeira = {};
        }
        const qint64 codigo = numeroPl(fixo::Pedaco(linha, 64, 4));
        const db::Binds chave{d.numRequerimento, ref, codigo};
        // The amount was converted before this test, so an unreadable one stops the save even on a
        // line that would be skipped.
        if (gravados.contains(codigo))
            continue;
        // Remembering the code also drops repeats within the list: of two lines with the same
        // service only the first is stored.
        gravados.insert(codigo);
        // An hour line keeps its minutes after the separator: 1:30 is 1.30.
        const db::Dinheiro qtde = fixo::Pedaco(linha, 41, 1) == ":"
                                      ? valorPl(fixo::Pedaco(linha, 39, 2) + separador + fixo::Pedaco(linha, 42, 2),
                                                "quantidade do orçamento")
                                      : valorPl(fixo::Pedaco(linha, 35, 9), "quantidade do orçamento");
        requests::SeguraServicoMostrado(c, codigo, fixo::Pedaco(linha, 5, 30));
        c.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, num_os, "
               "ano_os, qtde, valor, Valor_PrimeiraParc, valor_parcelado, cod_tipo_ligacao, situacao) "
               "VALUES (?, ?, ?, 1, 0, 0, ?, ?, ?, ?, ?, 0)",
               chave + db::Binds{qtde.paraBanco(), valor.paraBanco(), partes.primeira.paraBanco(),
                                 partes.parcelado.paraBanco(), numeroPl(fixo::Pedaco(linha, 69, 3))});
    }
}

void modoTiposPl(db::Connection &c, const DadosPedido &d, bool excluiReg)
{
    const QString ref = d.dataRefRequerimento.trimmed();
    // With excluiReg the list replaces the stored types; without it the types in the list are only
    // added to them.
    if (excluiReg)
        c.exec("DELETE FROM Pedido_ligacao_Tipo WHERE num_requerimento = ? AND data_ref_requerimento = ?",
               {d.numRequerimento, ref});
    for (const QString &linha : d.linhasTipo) {
        const db::Binds chave{d.numRequerimento, ref, numeroPl(fixo::Pedaco(linha, 63, 3))};
        // A type that is already stored is passed over, which also takes care of one listed twice.
        if (c.scalar("SELECT 1 FROM Pedido_Ligacao_Tipo WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                     "AND cod_tipo_ligacao = ?",
                     chave)
                .isValid())
            continue;
        // Held so a delete of the connection type waits for this save.
        db::holdParent(c, tabReq(c, "Tipo_ligacao"), "cod_tipo_ligacao = ?", {chave[2]});
        c.exec("INSERT INTO Pedido_Ligacao_Tipo (num_requerimento, data_ref_requerimento, cod_tipo_ligacao) "
               "VALUES (?, ?, ?)",
               chave);
    }
}

void modoProtocoloPl(db::Connection &c, const DadosPedido &d)
{
    const QString ref = d.dataRefRequerimento.trimmed();
    // The protocol's year is the first four characters of the reference date, not the current
    // year.
    const qint64 numero = numeroPl(d.numProtocolo), ano = numeroPl(ref.left(4));
    // A protocol that exists under this number and year is left as it is, so saving again does not
    // change its sender or dates.
    if (c.scalar("SELECT 1 FROM Protocolo WHERE num_protocolo = ? AND ano_protocolo = ?", {numero, ano}).isValid())
        return;
    const QDateTime hoje = QDate::currentDate().startOfDay();
    const QString especie = u("PEDIDO DE LIGAÇÃO");
    // The sender is cut to 34 characters before trimming, and the locality comes from positions 64
    // to 88 of the street line. The prefix joins the padded order number and the year: order 42 in
    // 2024 gives "00042-2024".
    c.exec("INSERT INTO Protocolo (num_protocolo, ano_protocolo, data_recebimento, Localidade, Remetente, Especie, "
           "roteiro, Prefixo_num, data_correspondencia, Assunto) VALUES (?, ?, ?, ?, ?, ?, ' ', ?, ?, ?)",
           {numero, ano, hoje, fixo::Pedaco(d.linhaRuaRequerente, 64, 25).trimmed(),
            d.nomeRequerente.left(34).toUpper().trimmed(), especie, zeros(d.numPedido, 5) + "-" + ref.left(4), hoje,
            especie});
}

} // namespace

// Runs passo with the account-sequence trigger off and turns it on again afterwards, whether passo
// returns or throws. This happens only when the setting is "S" and a transaction is open on the
// connection; otherwise passo simply runs.
void ComSeqContaDesligada(db::Connection &c, const std::function<void()> &passo)
{
    // Inside a call of its own on the same connection the switch is off
    // already: a save that holds it once spares two statements a group.
    static QHash<const db::Connection *, int> desligadasPl;
    if (desligadasPl.value(&c) > 0) {
        passo();
        return;
    }
    // The destructor lowers the count on every way out, exceptions included. The entry is removed
    // at zero because the key is an address, and a later connection at the same address must not
    // look as if it were inside a call.
    struct Dentro {
        const db::Connection *c;
        ~Dentro()
        {
            if (--desligadasPl[c] <= 0)
                desligadasPl.remove(c);
        }
    } dentro{&c};
    ++desligadasPl[&c];
    // Decided once and kept, so that the trigger is switched on again exactly when it was switched
    // off here, even if the setting changes while passo runs.
    const bool liga = estado().TriggerSeqConta == "S" && c.transactionDepth() > 0;
    if (liga)
        DesligaTriggerSeqConta(c, SeqContaEspelhoContaReq, true);
    try {
        passo();
    } catch (...) {
        // A failed statement may have aborted the transaction: the switch
        // then ends with it.
        if (liga)
            try {
                // A failure here is swallowed so that the caller receives the error raised by
                // passo and not one about the trigger.
                DesligaTriggerSeqConta(c, SeqContaEspelhoContaReq, false);
            } catch (...) {
            }
        throw;
    }
    if (liga)
        DesligaTriggerSeqConta(c, SeqContaEspelhoContaReq, false);
}

// Entry point for all the modes. Only mode 1 fills the result and only mode 4 looks at excluiReg.
// An unknown mode writes nothing and returns an empty result without an error.
Gravado Atualiza_campos(db::Connection &c, int modo, const DadosPedido &d, bool excluiReg)
{
    Gravado g;
    ComSeqContaDesligada(c, [&] {
        switch (modo) {
        case 1:
            g = modoRequerimentoPl(c, d);
            break;
        case 2:
            modoPedidoPl(c, d);
            break;
        case 3:
            modoOrcamentoPl(c, d);
            break;
        case 4:
            modoTiposPl(c, d, excluiReg);
            break;
        case 5:
            modoProtocoloPl(c, d);
            break;
        default:
            break;
        }
    });
    return g;
}

QString MapaCadastralPedido(const DadosPedido &d)
{
    diversos::DadosRequerimento m;
    m.mapaMarcado = true;
    // Only "1" selects the first kind of map; everything else, an empty text included, counts as
    // "2".
    m.tipoRotaLeit = d.tipoMapa.trimmed() == "1" ? "1" : "2";
    m.zona = d.zona;
    m.rota = d.rota;
    m.setor = d.setor;
    m.quadra = d.quadra;
    m.subQuadra = d.subQuadra;
    m.lote = d.lote;
    m.subLote = d.subLote;
    m.unidade = d.unidade;
    m.sequencia = d.sequencia;
    return diversos::MapaCadastral(m);
}

QString EconomiasPedido(const DadosPedido &d)
{
    // Count and type alternate, three digits each, for five pairs: 2 economies of type 1 in the
    // first pair give "002001" followed by 24 zeros. Empty boxes must be written as zeros too, or
    // the pairs after them would move.
    QString s;
    for (int i = 0; i < 5; ++i)
        for (const QString *t : {&d.economias[i], &d.tiposEconomia[i]})
            s += zeros(t->trimmed().isEmpty() ? 0 : numeroPl(*t), 3);
    return s;
}

QString VencimentoPedido(const QString &dia, const QString &referencia)
{
    // The last character marks the month and whatever precedes it is the day: day 10 gives "10-"
    // for the previous month, "10+" for the next and "100" for any other choice. An empty day
    // stores no mark at all.
    if (dia.trimmed().isEmpty())
        return {};
    const QString r = referencia;
    return dia.trimmed() + (r == u("Mês Anterior") ? "-" : r == u("Mês Posterior") ? "+" : "0");
}

qint64 CondominioPedido(const QString &condominio, const QString &rateio)
{
    // Only the last character counts. A choice ending in 2 gives 2, while one ending in 1 takes
    // the last character of the apportionment, so "3" there gives 3.
    const QString c = condominio.trimmed();
    if (c.isEmpty())
        return 0;
    // A master takes its apportionment; none chosen stores 0, as the old
    // server made of an empty text.
    const QString codigo = c.right(1) == "1" ? rateio.trimmed().right(1) : c.right(1);
    return numeroPl(codigo);
}

QString ServicosAuxPedido(const QStringList &selecionados)
{
    QString s;
    // The code is the last five characters of each line, and the codes are joined without a
    // separator: "00012" and "00034" give "0001200034". With nothing selected the result is one
    // blank.
    for (const QString &l : selecionados)
        s += l.right(5).trimmed();
    return s.isEmpty() ? QString(" ") : s;
}

// Returns the remark with the account's note in front, unless it is there already. The trimmed
// comparison is for a remark that consists of the note alone: trimming the box removes the note's
// trailing blanks, and the text no longer starts with the full note.
QString ObservacaoPedido(const QString &texto, const QString &notaConta)
{
    // The loading shows the stored text, note included: it goes in front once.
    if (notaConta.isEmpty() || texto.startsWith(notaConta) || texto == notaConta.trimmed())
        return texto;
    return notaConta + texto;
}

QDate DataConvenio(const QString &linha)
{
    // Qt places two-digit years in the 1900s. "31/12/25" is read as 1925 and moved to 2025, while
    // "31/12/45" stays in 1945. An invalid date is returned as it is, for the caller to test.
    const QDate d = QDate::fromString(linha.left(8), "dd/MM/yy");
    if (!d.isValid())
        return d;
    // Two-digit years as the old program read them: 00-29 this century.
    return d.year() < 1930 ? d.addYears(100) : d;
}

} // namespace rq::ligacao
