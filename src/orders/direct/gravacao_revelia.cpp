/*
 * Writes the data copied from the work-order screen into the request, budget, protocol and order
 * tables. Atualiza_campos() runs one group for each call, chosen by number, and the groups share
 * just the connection and the DadosOSRevelia record. The request and order groups update rows that
 * exist, while the budget and protocol groups insert what is not there yet. Problems are reported
 * by exceptions and nothing here commits, so the caller has to catch them and undo the groups
 * already written.
 */
#include "orders/direct/gravacao_revelia.h"

#include "common/avisos.h"
#include "common/camposfixos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "orders/direct/orcamento_revelia.h"
#include "platform/db/dinheiro.h"
#include "requests/common/endereco_personalizado.h"
#include "requests/common/orcamento_requerimento.h"
#include "requests/common/releitura.h"
#include "requests/common/precos.h"
#include "requests/misc/gravacao.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <stdexcept>

namespace rq::revelia {

namespace {

// Text columns get a single blank in place of an empty value, so neither an empty text nor NULL
// reaches them through here.
QString ouBrancoRevelia(const QString &t)
{
    const QString a = t.trimmed();
    return a.isEmpty() ? QString(" ") : a;
}

// The date a clerk typed ("dd/mm/yyyy", with or without the bars).
QDate dataDigitadaRevelia(const QString &texto)
{
    // "05/03/2024" becomes 05032024 and then 5 March 2024. Anything but eight digits gives an
    // invalid date, as does an impossible day such as 31/02, so callers must test isValid().
    const QString d = Somente_Numeros(texto);
    return d.size() == 8 ? QDate(d.mid(4, 4).toInt(), d.mid(2, 2).toInt(), d.left(2).toInt()) : QDate();
}

// Does not return: the exception leaves the group at once, and its text is what the window keeps
// as the failure.
void falhaRevelia(const QString &texto)
{
    throw std::runtime_error(texto.toStdString());
}

// Updates the request's row and then its two written-out addresses. The row must exist already.
void grupoRequerimento(db::Connection &c, const DadosOSRevelia &d)
{
    const QString ref = d.dataRef.trimmed();
    // Read before the update for two reasons: an UPDATE that matches no row raises no error by
    // itself, and the stored date and time are needed below.
    const db::Rows atual = c.query("SELECT data_requerimento, Observacao FROM " + tabReq(c, "Requerimento") +
                                       " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                   {d.numRequerimento, ref});
    if (atual.isEmpty())
        falhaRevelia(u("Requerimento não encontrado para gravação. Verifique...!"));
    const QDate digitada = dataDigitadaRevelia(d.dataRequerimento);
    if (!digitada.isValid())
        falhaRevelia(u("Data inválida...!"));
    // The stored time stays while the day is the same.
    QVariant dataReq = QDateTime(digitada, QTime::currentTime().addMSecs(-QTime::currentTime().msec()));
    // With the day unchanged the stored value is bound again as it came. A new day takes the
    // present time, cut to whole seconds.
    if (!atual.front().isNull("data_requerimento") &&
        ParaDataHora(atual.front().value("data_requerimento")).date() == digitada)
        dataReq = atual.front().value("data_requerimento");

    // A connection code above zero decides two things: the request is marked "S" for having a
    // connection, and the account's note is put before the remark.
    const qint64 codLigacao = fixo::ValorNumerico(d.codLigacao);
    const QString observacao = ObservacaoComNota(
        d.observacao, codLigacao > 0 ? Busca_ObsConta(qint32(codLigacao)) : QString());
    const QString num = d.endNumRequerente.trimmed(), numServico = d.endNumServico.trimmed();
    // An empty note is the empty text, never NULL.
    QString obsConta = d.obsContaUsuario.trimmed().left(50).trimmed();
    // Trimming can leave a null QString, which Qt binds as SQL NULL, hence the swap for an empty
    // one. The second trim above removes a blank left at the end by the cut at 50 characters.
    if (obsConta.isNull())
        obsConta = QString("");

    // Names and values are paired by position alone. A column added, removed or moved here needs
    // the same change at the same place in the list of values.
    const QStringList colunas{"possui_ligacao",
                              "Tipo_requerimento",
                              "nome_requerente",
                              "end_requerente",
                              "end_num_requerente",
                              "end_compl_requerente",
                              "telefone_celular_requerente",
                              "EmailRequerente",
                              "telefone",
                              "telefone_celular",
                              "Telefone_Comercial",
                              "doc_Rg",
                              "Doc_CIC",
                              "Doc_CNPJ",
                              "Email",
                              "telefone_prop",
                              "telefone_celular_prop",
                              "Telefone_Comercial_prop",
                              "doc_rg_prop",
                              "doc_cic_prop",
                              "doc_cnpj_prop",
                              "Email_Prop",
                              "end_servico",
                              "end_num_servico",
                              "end_compl_servico",
                              "end_servico_lado_direito",
                              "end_servico_lado_esquerdo",
                              "Cod_ligacao",
                              "mapa_cadastral",
                              "Observacao",
                              "observacaoReq",
                              "Num_Protocolo",
                              "data_requerimento",
                              "Tipo_Cobranca",
                              "desconto",
                              "parcelas",
                              "Obs_conta_usuario",
                              "Bloqueia_NovaVistoria"};
    // The literal blanks fill columns for which the screen record has no field, so each save
    // overwrites whatever they held.
    const db::Binds valores{codLigacao > 0 ? "S" : "N",
                            d.codRequerimento,
                            d.nomeRequerente.trimmed(),
                            d.endRequerente,
                            num.isEmpty() ? 0 : fixo::ValorNumerico(num),
                            ouBrancoRevelia(d.endComplRequerente),
                            ouBrancoRevelia(d.celular),
                            ouBrancoRevelia(d.email),
                            ouBrancoRevelia(d.telefone),
                            " ",
                            " ",
                            ouBrancoRevelia(d.rg),
                            diversos::CpfPontuado(d.cpf),
                            diversos::CnpjPontuado(d.cnpj),
                            " ",
                            " ",
                            " ",
                            " ",
                            " ",
                            " ",
                            " ",
                            " ",
                            d.endServico,
                            numServico.isEmpty() ? 0 : fixo::ValorNumerico(numServico),
                            ouBrancoRevelia(d.endComplServico),
                            d.ladoDireito,
                            d.ladoEsquerdo,
                            codLigacao,
                            MapaCadastral(d),
                            observacao,
                            ouBrancoRevelia(d.observacaoReq),
                            fixo::ValorNumerico(d.numProtocolo),
                            dataReq,
                            CodigoCobranca(d.tipoCobrancaTexto),
                            requests::LeValor(d.descontoTexto).value_or(db::Dinheiro()).paraBanco(),
                            LeParcelas(d.parcelasTexto),
                            obsConta,
                            "N"};
    // The join puts " = ?" between the names, and the text after it supplies the one for the last
    // name. The two keys come after the column values because the WHERE markers come last.
    c.exec("UPDATE " + tabReq(c, "Requerimento") + " SET " + colunas.join(" = ?, ") +
               " = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
           valores + db::Binds{d.numRequerimento, ref});
    // The two numbers keep the addresses apart: 2 and 2 go with the requester's, 1 and 1 with the
    // service's.
    requests::GravaEnderecoPersonalizado(c, d.numRequerimento, ref, 2, 2, codLigacao, d.arrayEndRequerente);
    requests::GravaEnderecoPersonalizado(c, d.numRequerimento, ref, 1, 1, codLigacao, d.arrayEndServico);
}

// Writes the budget lines as rows with origem = 1. With vExcluiReg the old rows of that origin go
// first, so changed quantities and values are written anew; without it existing rows stand and
// just the missing services are added.
void grupoOrcamento(db::Connection &c, const DadosOSRevelia &d, bool vExcluiReg)
{
    const QString ref = d.dataRef.trimmed();
    const QString tabela = tabReq(c, "Orcamento");
    const db::Dinheiro aPagar = requests::LeValor(d.valorAPagarTexto).value_or(db::Dinheiro());
    // With nothing to pay the share is set to zero directly, so no percentage is taken of a zero
    // amount.
    const db::Dinheiro percentual =
        aPagar.zero() ? db::Dinheiro()
                      : PercentualEntrada(requests::LeValor(d.valorEntradaTexto).value_or(db::Dinheiro()), aPagar);
    const db::Dinheiro desconto = requests::LeValor(d.descontoTexto).value_or(db::Dinheiro());
    const int parcelas = LeParcelas(d.parcelasTexto);
    if (vExcluiReg)
        c.exec("DELETE FROM " + tabela + " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND origem = 1",
               {d.numRequerimento, ref});
    for (const QString &texto : d.linhasOrcamento) {
        // The line's code, type, quantity and value are read back from the list's text, not from
        // the service table.
        const LinhaRevelia l = LeLinha(texto);
        const db::Binds chave{d.numRequerimento, ref, l.codigo};
        // Splits this line's value into a first part and an instalment part, using the discount
        // and the entry's share of the whole budget, so the entry is spread over the lines.
        const Partes p = Define_Valor(d.tipoCobrancaTexto, l.valor, desconto, percentual, parcelas);
        // A line whose service already has its row leaves it as it is. A
        // service or fee deleted since the line was chosen refuses the save.
        if ((l.tipo == "S" || l.tipo == "T") && !requests::SeguraServico(c, l.codigo))
            throw requests::NomeNaoEncontrado(QString::fromUtf8("Serviço %1 (%2)").arg(l.codigo).arg(l.nome));
        // The key is bound twice, first for the new row and again for the NOT EXISTS test: three
        // values, then quantity, value and the two parts, then the three again. A code listed
        // twice therefore gives one row, that of its first line.
        c.exec("INSERT INTO " + tabela +
                   " (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, num_os, ano_os, qtde, "
                   "valor, Valor_PrimeiraParc, valor_parcelado, Situacao, cod_tipo_ligacao) "
                   "SELECT ?, ?, ?, 1, 0, 0, ?, ?, ?, ?, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM " +
                   tabela +
                   " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND cod_servico_e_outros = ? "
                   "AND origem = 1)",
               chave + db::Binds{l.qtde.paraBanco(), l.valor.paraBanco(), p.primeira.paraBanco(),
                                 p.parcelado.paraBanco()} +
                   chave);
    }
}

void grupoProtocolo(db::Connection &c, const DadosOSRevelia &d)
{
    // The protocol is known by number and year, and the year is the first four characters of the
    // reference date: one that starts with 2024 gives 2024.
    const qint64 numero = fixo::ValorNumerico(d.numProtocolo);
    const int ano = d.dataRef.trimmed().left(4).toInt();
    const QString tabela = tabReq(c, "Protocolo");
    QString localidade;
    // The street leads to its district and that to the locality. Without a street code the query
    // is skipped and a blank is stored; a name is cut to 20 characters.
    if (d.endServico > 0)
        localidade = c.scalar("SELECT loc.Nome_Localidade FROM " + tabContas(c, "Logradouro") + " l INNER JOIN " +
                                  tabContas(c, "Bairro") + " b ON b.cod_bairro = l.cod_bairro INNER JOIN " +
                                  tabContas(c, "Localidade") +
                                  " loc ON loc.cod_localidade = b.cod_localidade WHERE l.cod_logradouro = ?",
                              {d.endServico})
                         .toString()
                         .trimmed()
                         .left(20);
    // Serves as both Especie and Assunto. The prefix is made of the request's number and the year,
    // so request 42 of 2024 gives 00042-2024.
    const QString especie = d.tipoOSTexto.toUpper().trimmed();
    const QDateTime hoje = QDate::currentDate().startOfDay();
    // A protocol already written stays as it is.
    c.exec("INSERT INTO " + tabela +
               " (num_protocolo, ano_protocolo, data_recebimento, Localidade, Remetente, Especie, roteiro, "
               "Prefixo_num, data_correspondencia, Assunto) SELECT ?, ?, ?, ?, ?, ?, ' ', ?, ?, ? WHERE NOT EXISTS "
               "(SELECT 1 FROM " +
               tabela + " WHERE num_protocolo = ? AND ano_protocolo = ?)",
           {numero, ano, hoje, ouBrancoRevelia(localidade), ouBrancoRevelia(d.nomeRequerente.left(34).toUpper()),
            especie, zeros(d.numRequerimento, 5) + "-" + QString::number(ano), hoje, especie, numero, ano});
}

void grupoOS(db::Connection &c, const DadosOSRevelia &d)
{
    // Checked before the update, so a bad date leaves the order untouched. The day is stored at
    // midnight, unlike the request's date, which carries a time.
    const QDate emissao = dataDigitadaRevelia(d.dataRequerimento);
    if (!emissao.isValid())
        falhaRevelia(u("Data inválida...!"));
    // An order without a nature of its own takes the text of its type.
    const QString natureza = d.natureza.trimmed().isEmpty() ? d.tipoOSTexto.trimmed() : d.natureza.trimmed();
    // A number issued twice: the request's own order alone.
    c.exec("UPDATE " + tabReq(c, "OS") +
               " SET natureza = ?, data_os_emissao = ? WHERE num_os = ? AND ano_os = ? AND num_requerimento = ? AND "
               "data_ref_requerimento = ?",
           {natureza, emissao.startOfDay(), d.numOS, d.anoOS, d.numRequerimento, d.dataRef.trimmed()});
}

} // namespace

// Puts the account's note before the remark unless it is there already, so that saving again does
// not repeat it. With the note "NOTE.", "text" becomes "NOTE. text", and that result comes back
// unchanged the next time.
QString ObservacaoComNota(const QString &observacao, const QString &nota)
{
    // The note is compared as a value: the window shows the stored text
    // trimmed, so "NOTE." must be found again without its trailing blank.
    const QString obs = observacao.trimmed(), valor = nota.trimmed();
    // The note must end where the remark ends or at a blank, so "NOTE.X" does not count as having
    // it. The comparison of sizes comes first and keeps at() from reading past the end.
    const bool jaTem = !valor.isEmpty() && obs.startsWith(valor) &&
                       (obs.size() == valor.size() || obs.at(valor.size()) == ' ');
    const QString texto = valor.isEmpty() || jaTem ? obs : (valor + " " + obs).trimmed();
    // With neither note nor remark a single blank is stored, as in the other text columns.
    return texto.isEmpty() ? QString(" ") : texto;
}

// Copies just the map fields into the general request record, so the text is built by the same
// routine that serves that record. Its other fields keep their defaults.
QString MapaCadastral(const DadosOSRevelia &d)
{
    diversos::DadosRequerimento m;
    m.mapaMarcado = d.mapaMarcado;
    m.tipoRotaLeit = d.tipoRotaLeit;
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

// Runs a single group: 1 request, 2 budget, 3 protocol, 4 order. vExcluiReg matters to group 2
// alone, and exceptions pass through to the caller.
void Atualiza_campos(db::Connection &c, int vTipo, const DadosOSRevelia &d, bool vExcluiReg)
{
    switch (vTipo) {
    case 1: grupoRequerimento(c, d); break;
    case 2: grupoOrcamento(c, d, vExcluiReg); break;
    case 3: grupoProtocolo(c, d); break;
    case 4: grupoOS(c, d); break;
    // Another number writes nothing and raises no error, so a wrong one looks like a save that
    // worked.
    default: break;
    }
}

} // namespace rq::revelia
