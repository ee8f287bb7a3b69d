// The whole-request check of the integrated registration change, in the
// order the clerk is told of the first fault.
#include "requests/registration/verificacao_altcad.h"

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/enderecos.h"
#include "common/entradas_adicionais.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "platform/db/dinheiro.h"
#include "requests/registration/altcad.h"
#include "requests/registration/dadosadicionais.h"

#include <QDateTime>

namespace rq::altcadinteg {

namespace {

// Decides whether a registration-change request may be saved, by checking the entered values and
// comparing the ticked items with the customer's stored data. Verifica checks the bank data and
// the request fields, loads the customer's row and then runs the steps of Itens until one gives a
// refusal or raises a question. After a question the caller runs the check again with the answer
// in the Respostas map. The TelaVerif value is changed on the way: blanks are filled in and ticks
// of unchanged items are removed. The steps share `alterado`, and the last one refuses the request
// when it is still false.
const char *kTitulo = "Controle de Dados";
const char *kTituloMin = "Controle de dados";

// Page indexes of the window.
enum { PgRequerente = 0, PgAltCad1 = 1, PgAltCad2 = 2, PgLocal = 5, PgPagto = 7 };

// Texts compare trimmed and case-sensitively; a null stored value reads as
// empty text (the row reader gives "" for it).
bool difereTexto(const QString &novo, const db::Row &r, const char *coluna)
{
    return novo.trimmed() != r.text(coluna).trimmed();
}

// Numbers compare by value; a blank or null reads as 0.
bool difereNumero(const QString &novo, qint64 atual)
{
    // Leading zeros do not matter, so "003" equals a stored 3. Text that is no number also reads
    // as 0.
    return novo.trimmed().toLongLong() != atual;
}

// Two stored characteristics: as numbers when both are numbers, else as
// trimmed texts.
bool difereCaracteristica(const QString &a, const QString &b)
{
    // "01" and "1" are equal as numbers. An empty text does not convert, so "" against "0" falls
    // to the text comparison and counts as different.
    bool okA = false, okB = false;
    const qint64 na = a.trimmed().toLongLong(&okA), nb = b.trimmed().toLongLong(&okB);
    if (okA && okB)
        return na != nb;
    return a.trimmed() != b.trimmed();
}

// A blank area is read as "0", so clearing the cell and typing zero compare alike.
db::Dinheiro area(const QString &t)
{
    return db::Dinheiro::deTexto(t.trimmed().isEmpty() ? QString("0") : t);
}

Mensagem critica(const char *texto, const QString &titulo = kTitulo)
{
    return {u(texto), caixa::Critico, titulo, false};
}

// The page is an index of the enum above, with -1 when the refusal points to no page. The style
// can be lowered to an information box for refusals that are not errors.
Recusa recusa(const char *texto, int aba = -1, const QString &foco = {}, int estilo = caixa::Critico)
{
    return {{{u(texto), estilo, kTitulo, false}}, aba, foco, false};
}

// The hand-over rows keep the inscription dialog's layout: 0 the used
// mark, 1 inscription, 2 category, 3 built area, 4..10 characteristics.
bool inscricoesMudaram(db::Connection &k, const TelaVerif &t, qint64 cod)
{
    // The comparison runs both ways: register rows looked up among the window's rows find removed
    // inscriptions, and window rows looked up in the register find added ones. The pointers refer
    // into t.inscricoes, which must not change while they are in use.
    QVector<const QStringList *> usadas;
    // The list ends at the first row without the used mark; rows after it are ignored even if they
    // are filled.
    for (const QStringList &l : t.inscricoes) {
        if (l.value(0).isEmpty())
            break;
        usadas << &l;
    }
    // The order must follow the row layout: entry 0 belongs to cell 4 and entry 6 to cell 10.
    // Moving a name here would compare it with another characteristic.
    const char *carac[] = {"Ocupacao", "Tipo_pavimentacao", "Lixo", "Residuo_Saude", "Iluminacao_publ",
                           "pavimentacao", "Cobranca"};
    auto caracteristicasDiferem = [&](const QStringList &l) {
        const db::Rows r =
            k.query("SELECT * FROM DadosAdicionaisUsuario06b WHERE Cod_ligacao = ? AND InscricaoCad = ?",
                    {cod, l.value(1).trimmed()});
        // An inscription with no stored characteristics counts as different, whatever the window
        // holds.
        if (r.isEmpty())
            return true;
        for (int c = 0; c < 7; ++c)
            if (difereCaracteristica(l.value(4 + c), r.front().text(carac[c])))
                return true;
        return false;
    };
    auto difereDe = [&](const QStringList &l, const db::Row &r) {
        return area(l.value(3)) != db::Dinheiro::deVariant(r.value("Area_construida")) ||
               l.value(2).trimmed() != r.text("Categoria").trimmed();
    };
    // The register's rows against the window's.
    for (const db::Row &r : k.query("SELECT * FROM DadosAdicionaisUsuario06 WHERE cod_ligacao = ?", {cod})) {
        // The register still has an inscription while the window lists none, so they were removed,
        // which is a change.
        if (t.inscricoesNaLista == 0)
            return true;
        bool achada = false;
        for (const QStringList *l : usadas) {
            if (l->value(1).trimmed() != r.text("InscricaoCad").trimmed())
                continue;
            achada = true;
            if (!difereDe(*l, r))
                continue;
            if (t.tabelaLixo == 2) {
                const db::Rows b = k.query("SELECT Lixo FROM DadosAdicionaisUsuario06b WHERE Cod_ligacao = ?", {cod});
                if (b.isEmpty() || t.cobrarResiduo.left(1) != b.front().text("Lixo").trimmed())
                    return true;
            } else if (t.tabelaLixo == 7) {
                if (caracteristicasDiferem(*l))
                    return true;
            } else {
                return true;
            }
        }
        // A stored inscription that matches no window row was taken out or renumbered.
        if (!achada)
            return true;
    }
    // The window's rows against the register's.
    for (const QStringList *l : usadas) {
        const db::Rows r = k.query("SELECT * FROM DadosAdicionaisUsuario06 WHERE cod_ligacao = ? AND InscricaoCad = ?",
                                   {cod, l->value(1).trimmed()});
        // An inscription in the window without a stored row is a new one.
        if (r.isEmpty())
            return true;
        if (difereDe(*l, r.front()) && (t.tabelaLixo != 7 || caracteristicasDiferem(*l)))
            return true;
    }
    return false;
}

void desmarca(TelaVerif &t, Marca m) { t.marcas.remove(m); }

// 1. Direct-debit bank data.
std::optional<Recusa> verificaBanco(TelaVerif &t)
{
    // The two flags are read once, before the ticks are edited below, so removing a tick does not
    // alter which branch is taken.
    const bool cad = t.marcas.contains(Marca::CadDCO), cancela = t.marcas.contains(Marca::CancelaDCO);
    if (!t.marcas.contains(Marca::DCO) && !cad && !cancela)
        return std::nullopt;
    if (cad) {
        // A registration tick with bank, account and digit all blank is treated as not meant: the
        // tick goes and the check passes. Once one of the three is filled, all three are required.
        if (t.bancoAgencia.vazio() && t.contaCorrente.vazio() && t.dvContaCorrente.vazio()) {
            desmarca(t, Marca::CadDCO);
            return std::nullopt;
        }
        // Registration wins over cancellation. With this tick removed, Itens::DCO later finds at
        // most one of the two still set.
        desmarca(t, Marca::CancelaDCO);
        if (t.bancoAgencia.vazio() || t.contaCorrente.vazio() || t.dvContaCorrente.vazio())
            return recusa("Banco/conta corrente/dígito verificador não informado(s).", -1, "txtContaCorrente");
        if (!soDigitos(t.contaCorrente.texto.trimmed()) || !soDigitos(t.dvContaCorrente.texto.trimmed())) {
            Recusa r = recusa("Conta corrente e/ou dígito verificador inválido(s). Verifique...!", -1,
                              "txtContaCorrente");
            r.mensagens[0].beep = true;
            return r;
        }
        // The bank's limit covers account and check digit together: account 12345678 with digit 9
        // makes nine digits and is refused where the limit is eight.
        const QString conta = t.contaCorrente.texto.trimmed() + t.dvContaCorrente.texto.trimmed();
        if (conta.size() > t.tamanhoContaCorrente)
            return Recusa{{{u("A conta corrente informada não pode ser maior que ") +
                                QString::number(t.tamanhoContaCorrente) + u(" dígitos configurado para o banco ") +
                                t.bancoAgencia.texto.left(3) + u(" no cadastro de bancos!"),
                            caixa::Critico, kTitulo, true}},
                          -1,
                          "txtContaCorrente",
                          false};
    } else if (cancela && t.motivoCancelamento.vazio()) {
        return recusa("É necessário informar o motivo do cancelamento do DCO.", -1, "cmbMotivoCancelamentoDCO",
                      caixa::Informacao);
    }
    return std::nullopt;
}

// 2 to 12. The request's own fields.
std::optional<Recusa> verificaRequerimento(TelaVerif &t)
{
    // The checks stop at the first fault, so their order is the order in which the clerk is told
    // of them.
    if (t.codRequerimento == 0)
        return recusa("Código do requerimento '0' (zero). Verifique...!", PgRequerente, "CmbTipo_Alteracao");
    if (t.codLigacao.vazio())
        return recusa("É necessário informar o cód. da ligação. Verifique...!");
    if (t.mesReferencia.isEmpty()) {
        Recusa r = recusa("É necessário possuir a última data de fechamento. Verifique...!");
        // This refusal also asks for the window to be cleared.
        r.limpa = true;
        return r;
    }
    if (t.tipoAlteracao.vazio())
        return recusa("É necessário informar o tipo de Alteração Cadastral. Verifique...!", PgRequerente,
                      "CmbTipo_Alteracao");
    if (t.nomeRequerente.vazio())
        return recusa("É necessário informar o nome do requerente. Verifique...!", PgRequerente, "TxtNome_requerente");
    // The requester's address can come from the list or from the free address text. One of them is
    // enough, and when the free text is filled the list entry is not checked against the register.
    if (t.endRequerente.vazio() && t.arrayEndRequerente.vazio())
        return recusa("É necessário informar o endereço do requerente. Verifique...!", PgRequerente,
                      "CmbEnd_requerente");
    if (t.arrayEndRequerente.vazio() && !t.endRequerente.vazio() && !t.endRequerente.conhecido)
        return recusa("O endereço do requerente informado não está cadastrado. Verifique...!", PgRequerente,
                      "CmbEnd_requerente");
    // A missing house number is written back as "0" and does not stop the request.
    if (t.numRequerente.vazio())
        t.numRequerente.texto = "0";
    if (t.usoObrigDocRequerido.contains('S')) {
        const std::pair<const char *, const char *> documentos[] = {
            {"Txtdocumentos_apresentados", "É necessário o documento requerido. Verifique...!"},
            {"MskDoc_CIC", "É necessário o CPF. Verifique...!"},
            {"TxtDoc_RG", "É necessário o RG. Verifique...!"},
            {"MskDoc_CNPJ", "É necessário o CNPJ. Verifique...!"},
            {"txtEmailRequerente", "É necessário informar o Email. Verifique...!"},
            {"mskTelefone", "É necessário informar o telefone. Verifique...!"}};
        // The letter at a position governs the document at the same position: "NSNNNN" demands the
        // CPF and nothing else. A shorter text demands nothing for the positions it lacks.
        for (int i = 0; i < 6; ++i)
            if (t.usoObrigDocRequerido.mid(i, 1) == "S" && t.documentos.value(i).vazio())
                return recusa(documentos[i].second, PgRequerente, documentos[i].first);
    }
    // The service address is required when a service order is issued. The test after this block
    // applies in both cases, so an address that was entered without need must still be a known
    // one.
    if (t.emiteOS == "S") {
        if (t.endServico.vazio())
            return recusa("É necessário informar o endereço do serviço. Verifique...!", PgLocal, "Cmbend_servico");
        if (t.numServico.vazio())
            t.numServico.texto = "0";
    }
    if (!t.endServico.vazio() && !t.endServico.conhecido)
        return recusa("O endereço do serviço informado não está cadastrado. Verifique...!", PgLocal, "Cmbend_servico");
    if (t.tipoCobranca.vazio())
        return recusa("É necessário informar a forma de pagto. Verifique...!", PgPagto);
    if (t.deferimentoEscolhido && t.deferimentoData.vazio())
        return recusa("É necessário informar a data do deferimento. Verifique...!", PgLocal);
    return std::nullopt;
}

// The items against the register: each ticked item is kept when it
// changes, unticked otherwise.
class Itens {
public:
    // Keeps references to its arguments, so the screen value, the answers, the result and the
    // customer's row must outlive the object. The connection code comes from the stored row and
    // not from the text typed.
    Itens(db::Connection &k, TelaVerif &t, const Respostas &resp, Verificacao &v, const db::Row &usr)
        : k(k), t(t), resp(resp), v(v), usr(usr), cod(usr.integer("cod_ligacao"))
    {
    }
    std::optional<Recusa> identidade();
    std::optional<Recusa> imovel();
    std::optional<Recusa> cobranca();
    std::optional<Recusa> cadastros();
    std::optional<Recusa> DCO();
    std::optional<Recusa> finais();
    // Goes from false to true when a real change is found, and no step sets it back.
    bool alterado = false;

private:
    bool marcado(Marca m) const { return t.marcas.contains(m); }
    // An equal item loses its tick but leaves `alterado` alone, because an earlier item may
    // already have raised it.
    void compara(Marca m, bool difere)
    {
        if (difere)
            alterado = true;
        else
            desmarca(t, m);
    }
    void texto(Marca m, const QString &novo, const char *coluna)
    {
        // An item without its tick is not compared, so different text in its box does not count as
        // a change.
        if (marcado(m))
            compara(m, difereTexto(novo, usr, coluna));
    }
    std::optional<Recusa> telefone(Marca m, const QString &caixaTel, const char *foco, const char *mensagem,
                                   const char *coluna)
    {
        if (!marcado(m))
            return std::nullopt;
        // One to nine digits are refused as an incomplete number, while none at all passes, which
        // lets a phone be erased. "(11) 2345-678" has nine digits and is refused.
        const qsizetype n = Somente_Numeros(caixaTel).size();
        if (n >= 1 && n <= 9)
            return Recusa{{{u(mensagem), caixa::Exclamacao, kTituloMin, false}}, -1, foco, false};
        // The comparison takes the text with its punctuation; the digits were counted for the
        // length test alone.
        compara(m, difereTexto(caixaTel, usr, coluna));
        return std::nullopt;
    }

    db::Connection &k;
    TelaVerif &t;
    const Respostas &resp;
    Verificacao &v;
    const db::Row &usr;
    const qint64 cod;
};

// 14 to 16: name, property and correspondence addresses.
std::optional<Recusa> Itens::imovel()
{
    if (marcado(Marca::Nome)) {
        if (t.nome.vazio())
            return recusa("Para alterar o nome do usuário é necessário informar o nome. Verifique...!", PgAltCad1);
        compara(Marca::Nome, difereTexto(t.nome.texto, usr, "nome"));
    }
    if (marcado(Marca::EndImo)) {
        // Text typed without picking a list entry has a negative index and is refused, since the
        // street code has to come from an entry.
        if (t.endImo.indice < 0 || t.endImo.vazio())
            return recusa("Para alterar o end. do imóvel é necessário informar o endereço. Verifique...!", PgAltCad1,
                          "CmbEnd_imo");
        if (t.numImo.vazio())
            t.numImo.texto = "00000";
        const qint64 rua = CodigoTextoLogradouro(t.endImo.texto.trimmed()).value_or(0);
        // Number, street code and complement form one item: a difference in one of them keeps the
        // tick for the whole address. The numbers compare by value, so "00012" matches a stored
        // 12.
        compara(Marca::EndImo, difereNumero(t.numImo.texto, usr.text("num_imo").trimmed().toLongLong()) ||
                                   rua != usr.integer("end_imo") || difereTexto(t.complImo, usr, "compl_imo"));
    }
    if (marcado(Marca::EndCorr)) {
        // Unlike the property address, a correspondence address without a chosen entry is accepted
        // and compares as street 0.
        const qint64 rua =
            t.endCorr.indice < 0 ? 0 : CodigoTextoLogradouro(t.endCorr.texto.trimmed()).value_or(0);
        if (t.numCorr.vazio())
            t.numCorr.texto = "00000";
        compara(Marca::EndCorr, difereNumero(t.numCorr.texto, usr.text("num_corr").trimmed().toLongLong()) ||
                                    rua != usr.integer("end_corr") || difereTexto(t.complCorr, usr, "compl_corr"));
        // The correspondence address may also be stored as free text in a row of its own, so the
        // item is compared a second time against that row.
        const db::Rows livres =
            k.query("SELECT * FROM dadosadicionaisusuario11 WHERE cod_ligacao = ? AND tipo_reg = 0 LIMIT 1", {cod});
        const QString &a = t.arrayEndCorresp;
        const bool naTela = !a.trimmed().isEmpty();
        // Free text on one side alone means that it was added or removed. When both sides have it,
        // the parts are compared below.
        if (naTela != !livres.isEmpty()) {
            alterado = true;
        } else if (!naTela) {
            desmarca(t, Marca::EndCorr);
        } else {
            const db::Row &l = livres.front();
            // The free address is one fixed-width text. The slices run without gaps from position
            // 16 to 159, with the type in front of the street name, so the text must be built with
            // the same widths or neighbouring parts are mixed.
            const bool difere = a.mid(21, 34).trimmed() != l.text("Logradouro").trimmed() ||
                                a.mid(16, 5).trimmed() != l.text("Tipo").trimmed() ||
                                a.mid(55, 5).trimmed().toLongLong() != l.integer("Numero") ||
                                a.mid(60, 20).trimmed() != l.text("Bairro").trimmed() ||
                                a.mid(80, 20).trimmed() != l.text("Municipio").trimmed() ||
                                a.mid(100, 2).trimmed() != l.text("UF").trimmed() ||
                                a.mid(102, 50).trimmed() != l.text("complemento").trimmed() ||
                                a.mid(152, 8) != l.text("Cep").trimmed();
            compara(Marca::EndCorr, difere);
        }
        // Any change found so far keeps the correspondence item.
        if (alterado)
            t.marcas.insert(Marca::EndCorr);
    }
    // 17, 18. Observations.
    texto(Marca::ObsConta, t.obsConta, "obs_conta");
    texto(Marca::ObsLeitura, t.obsLeitura, "obs_leitura");
    // 19. Built area: a value that is no amount is refused here rather than
    // failing inside the save.
    if (marcado(Marca::AreaConstruida)) {
        // The ok flag separates text that is no amount from a real zero, which the value alone
        // could not show.
        bool ok = false;
        const db::Dinheiro a = db::Dinheiro::deTexto(t.areaConstruida, &ok);
        if (!ok)
            return recusa("Valor inválido...!", PgAltCad2, "TxtAreaConstruida");
        compara(Marca::AreaConstruida, a != db::Dinheiro::deVariant(usr.value("area_construida")));
    }
    // 20. Waste fee.
    if (t.tabelaLixo == 2 && marcado(Marca::CobrarResiduo)) {
        const db::Rows r = k.query("SELECT Lixo FROM DadosAdicionaisUsuario06b WHERE cod_ligacao = ?", {cod});
        if (!r.isEmpty())
            compara(Marca::CobrarResiduo, t.cobrarResiduo.left(1) != r.front().text("Lixo").trimmed());
    }
    return std::nullopt;
}

// 21, 22: economies and due day.
std::optional<Recusa> Itens::cobranca()
{
    if (marcado(Marca::Economias)) {
        bool algum = false;
        // The boxes come in pairs, the count at the even index and its type at the next one. A
        // blank becomes "000", and a count of "000" resets its type: a blank count with type "012"
        // ends as "000" and "000".
        for (int i = 0; i < 10; i += 2) {
            Campo &n = t.economias[i], &tp = t.economias[i + 1];
            if (n.vazio())
                n.texto = "000";
            if (tp.vazio())
                tp.texto = "000";
            if (n.texto.trimmed() == "000")
                tp.texto = "000";
            algum = algum || n.texto.trimmed().toLongLong() != 0;
        }
        // Five zero counts would leave the connection without an economy, so at least one must be
        // above zero.
        if (!algum)
            return recusa("Para alterar as economias é necessário informar alguma economia. Verifique...!", PgAltCad2,
                          "MskEconomia_dom");
        // The column order matches the box order, count then type for each kind, because the loop
        // below pairs them by index.
        const char *cols[10] = {"economia_dom", "tipo_dom", "economia_com", "tipo_com", "economia_ind",
                                "tipo_ind",     "economia_pub", "tipo_pub", "economia_out", "tipo_out"};
        bool difere = false;
        for (int i = 0; i < 10; ++i)
            difere = difere || difereNumero(t.economias[i].texto, usr.integer(cols[i]));
        compara(Marca::Economias, difere);
    }
    if (marcado(Marca::Vencimento)) {
        QString novo;
        if (t.vencimentoDia.vazio()) {
            // A blank day takes the chosen due day away. The value becomes three blanks, which
            // compares equal to an empty stored one, and the reference is cleared because it means
            // nothing without a day.
            novo = "   ";
            t.vencimentoRef.indice = -1;
            t.vencimentoRef.texto.clear();
        } else {
            // A day needs its reference, since the stored due day is built from the two together.
            if (t.vencimentoRef.indice < 0)
                return recusa("Para alterar o vencimento é necessário informar a ref. do vencimento. Verifique...!",
                              PgAltCad2, "CmbVencimento_Ref");
            novo = altcad::Vencimento(t.vencimentoDia.texto.trimmed(), t.vencimentoRef.texto);
        }
        compara(Marca::Vencimento, difereTexto(novo, usr, "vencimento"));
    }
    return std::nullopt;
}

// 23 to 35: phones, e-mails, parents and documents of customer and owner.
std::optional<Recusa> Itens::identidade()
{
    if (auto r = telefone(Marca::Telefone, t.telefone, "MskTelefone_Alt",
                          "Número de telefone residencial do usuário inválido. Verifique...!", "telefone"))
        return r;
    texto(Marca::TelefoneCelular, t.telefoneCelular, "telefone_celular");
    if (auto r = telefone(Marca::TelefoneComercial, t.telefoneComercial, "MskTelefoneComercial_Alt",
                          "Número de telefone comercial do usuário inválido. Verifique...!", "Telefone_Comercial"))
        return r;
    texto(Marca::Email, t.email, "Email");
    texto(Marca::NomeMae, t.nomeMae, "nome_mae");
    texto(Marca::NomePai, t.nomePai, "nome_pai");
    texto(Marca::NomeMaeProp, t.nomeMaeProp, "nome_mae_prop");
    texto(Marca::NomePaiProp, t.nomePaiProp, "nome_pai_prop");
    texto(Marca::DocRG, t.docRG, "doc_Rg");
    texto(Marca::DocCIC, altcad::Cpf(t.docCIC), "Doc_CIC");
    // Punctuation is dropped before comparing, so a difference in the mask alone does not count as
    // a change.
    texto(Marca::DocCNPJ, Somente_LetrasDigitos(t.docCNPJ), "Doc_CNPJ");
    if (marcado(Marca::NomeProp)) {
        // The owner's name can be replaced but not erased through this item.
        if (t.nomeProp.vazio())
            return recusa("Para alterar o nome do proprietario é necessário informar o nome. Verifique...!",
                          PgAltCad1);
        compara(Marca::NomeProp, difereTexto(t.nomeProp.texto, usr, "nome_proprietario"));
    }
    if (auto r = telefone(Marca::TelefoneProp, t.telefoneProp, "MskTelefone_Alt_prop",
                          "Número de telefone residencial do proprietário inválido. Verifique...!", "telefone_prop"))
        return r;
    texto(Marca::TelefoneCelularProp, t.telefoneCelularProp, "telefone_celular_prop");
    if (auto r = telefone(Marca::TelefoneComercialProp, t.telefoneComercialProp, "MskTelefoneComercial_Alt_prop",
                          "Número de telefone comercial do proprietário inválido. Verifique...!",
                          "Telefone_Comercial_prop"))
        return r;
    texto(Marca::EmailProp, t.emailProp, "Email_Prop");
    texto(Marca::DocRGProp, t.docRGProp, "doc_rg_prop");
    texto(Marca::DocCICProp, altcad::Cpf(t.docCICProp), "doc_cic_prop");
    texto(Marca::DocCNPJProp, t.docCNPJProp, "doc_cnpj_prop");
    // 36. A meter change is a change by itself.
    if (marcado(Marca::Hidrometro))
        alterado = true;
    return std::nullopt;
}

// 37 to 46: delivery, service, charge type, due day by the bank, connection
// type, auxiliary services, agreements, cut-off term, inscriptions.
std::optional<Recusa> Itens::cadastros()
{
    if (marcado(Marca::TipoEntregaConta)) {
        // The choice must come from the list, because the stored code is derived from the entry's
        // text.
        if (t.tipoEntregaConta.indice < 0)
            return recusa("Para alterar o local de entrega da conta é necessário informar o local. Verifique...!",
                          PgAltCad2, "CmbTipoEntregaConta");
        compara(Marca::TipoEntregaConta, difereNumero(altcad::TipoEntregaConta(t.tipoEntregaConta.texto),
                                                      usr.integer("TipoEntregaConta")));
    }
    if (marcado(Marca::Servico)) {
        if (t.servico.indice < 0)
            return recusa("Para alterar o serviço é necessário informar o serviço. Verifique...!", PgAltCad2,
                          "CmbServico");
        compara(Marca::Servico, difereNumero(altcad::Servico(t.servico.texto), usr.integer("Servico")));
    }
    if (marcado(Marca::TipoCobranca))
        compara(Marca::TipoCobranca,
                altcad::TipoCobranca(t.altTipoCobranca) != zeros(usr.integer("Tipo_Cobranca"), 2));
    // 40. New economies may need another charge type.
    if (marcado(Marca::Economias) && !marcado(Marca::TipoCobranca) && t.tipoCobrancaHabilitado) {
        // Leaving without a refusal but with the question set makes Verifica stop. On the next run
        // the answer is in the map and this block is passed.
        if (!resp.contains(Pergunta::TipoCobranca)) {
            v.pergunta = Pergunta::TipoCobranca;
            v.textoPergunta = u("ATENÇÃO...! A 'Economia' da ligação está sendo modificada e pode ser necessário "
                                "alterar o tipo de cobrança.") +
                              "\r\n" + u("Deseja alterar o tipo de cobrança?");
            return std::nullopt;
        }
        // A yes ticks the charge type and returns a refusal without a message, which takes the
        // clerk to the list. On the next run that tick keeps this block from being entered. A no
        // lets the check go on.
        if (resp.value(Pergunta::TipoCobranca)) {
            t.marcas.insert(Marca::TipoCobranca);
            return Recusa{{}, PgAltCad2, "Cmb_AltTipo_Cobranca", false};
        }
    }
    // 41. A due day the customer's bank fixes.
    const qint64 banco = usr.integer("Cod_banco");
    if (marcado(Marca::Vencimento) && banco != 0 && banco != 999) {
        // The bank's row under agency 0 comes first, and the customer's own agency is read when
        // there is none. One due day above zero among the three is enough to bar a different day.
        db::Rows b = k.query("SELECT * FROM Banco WHERE cod_banco = ? AND cod_agencia = 0", {banco});
        if (b.isEmpty())
            b = k.query("SELECT * FROM Banco WHERE cod_banco = ? AND cod_agencia = ?", {banco, usr.integer("Cod_agencia")});
        if (!b.isEmpty() && (b.front().text("dia_venc1").trimmed().toInt() > 0 ||
                             b.front().text("dia_venc2").trimmed().toInt() > 0 ||
                             b.front().text("dia_venc3").trimmed().toInt() > 0)) {
            // The tick is removed before refusing, so the same item does not stop the next run
            // again.
            desmarca(t, Marca::Vencimento);
            return Recusa{{{u("Este usuário não poderá possuir dia de vencimento diferenciado.") + "\r\n" +
                                u("Seu vencimento está relacionado ao vencimento do Banco. Verifique...!"),
                            caixa::Critico, kTitulo, true}},
                          -1,
                          {},
                          false};
        }
    }
    // 42. Connection type.
    if (marcado(Marca::Ligacao)) {
        // One stored row in state A or E serves as reference. A different type letter or a
        // different end date counts as a change.
        const db::Rows r = k.query("SELECT * FROM DadosAdicionaisUsuario17 WHERE cod_ligacao = ? AND situacao IN "
                                   "('A', 'E') LIMIT 1",
                                   {cod});
        if (!r.isEmpty())
            compara(Marca::Ligacao, t.ligacao.trimmed().left(1) != r.front().text("Ligacao").trimmed() ||
                                        r.front().dateTime("dt_termino").toString("dd/MM/yyyy") !=
                                            altcad::PrazoCorte(t.dataExpiracao));
    }
    // 43. Auxiliary services.
    if (marcado(Marca::ServicoAux)) {
        // The codes are joined in list order, as the column holds them: entries ending in "001  "
        // and "004  " give "001004". The same services in another order therefore count as a
        // change.
        QString novo;
        for (const QString &l : t.servicosAuxEscolhidos)
            novo += l.right(5).trimmed();
        compara(Marca::ServicoAux, difereTexto(novo, usr, "cod_servico_aux"));
        // The duplicate test comes after the comparison, but its refusal still ends the check, so
        // a list with a repeated service does not get through.
        if (auto m = ServicoAuxDuplicado(t.servicosAuxEscolhidos))
            return Recusa{{*m}, -1, {}, false};
    }
    // 44. Agreements.
    if (marcado(Marca::Convenio)) {
        const db::Rows ativos = k.query("SELECT CodConvenio, Data_final FROM DadosAdicionaisUsuario03 WHERE "
                                        "cod_ligacao = ? AND tipo = 1 AND situacao = 'A'",
                                        {cod});
        QMap<qint64, QString> lista;
        // The map serves the lookup by code, while the vector keeps the entries as listed. When a
        // code appears twice, the map holds the later date and the vector still has both.
        QVector<std::pair<qint64, QString>> entradas;
        for (const QString &l : t.convenios) {
            // The first eight characters of an entry are its end date as dd/MM/yy, which is why
            // the stored dates below are formatted with a two-digit year.
            entradas.push_back({CodigoEntradaConvenio(l).value_or(0), l.left(8)});
            lista.insert(entradas.back().first, entradas.back().second);
        }
        // Stored agreements with an empty list mean that they were removed. With both sides empty
        // there is no difference and the tick goes.
        bool difere = !ativos.isEmpty() && entradas.isEmpty();
        for (const db::Row &a : ativos) {
            if (difere)
                break;
            const qint64 c = a.integer("CodConvenio");
            // Catches an agreement that was taken off the list or kept with another end date.
            difere = !lista.contains(c) || lista.value(c) != a.dateTime("Data_final").toString("dd/MM/yy");
        }
        // The reverse pass catches agreements on the list that are not stored as active, and a
        // repeated code whose date was replaced in the map.
        for (const auto &[c, data] : entradas) {
            if (difere)
                break;
            const db::Rows r = k.query("SELECT Data_final FROM DadosAdicionaisUsuario03 WHERE cod_ligacao = ? AND "
                                       "tipo = 1 AND situacao = 'A' AND CodConvenio = ?",
                                       {cod, c});
            difere = r.isEmpty() || r.front().dateTime("Data_final").toString("dd/MM/yy") != data;
        }
        compara(Marca::Convenio, difere);
    }
    // 45. Cut-off term.
    if (marcado(Marca::PrazoCorte)) {
        // When the term comes from the parameter there is no date to compare, and its presence in
        // the list decides. Otherwise the date is held against the active type 2 row, and a
        // missing row counts as a change.
        if (t.prazoCorteParametro) {
            compara(Marca::PrazoCorte, t.prazoCorteNaLista);
        } else {
            const db::Rows r = k.query("SELECT Data_final FROM DadosAdicionaisUsuario03 WHERE cod_ligacao = ? AND "
                                       "tipo = 2 AND situacao = 'A' LIMIT 1",
                                       {cod});
            compara(Marca::PrazoCorte, r.isEmpty() || r.front().dateTime("Data_final").toString("dd/MM/yyyy") !=
                                                          altcad::PrazoCorte(t.prazoCorte));
        }
    }
    // 46. Inscriptions.
    if (marcado(Marca::InscricaoCad))
        compara(Marca::InscricaoCad, inscricoesMudaram(k, t, cod));
    return std::nullopt;
}

// 47. Direct debit. An option chosen without its tick, or a cancellation
// with nothing to cancel, drops this item alone: the changes found before
// stay.
std::optional<Recusa> Itens::DCO()
{
    const bool cad = marcado(Marca::CadDCO), cancela = marcado(Marca::CancelaDCO);
    // The registration or cancellation option has effect under the main direct-debit tick alone.
    // verificaBanco has already settled the case where both options were ticked.
    if ((!cad && !cancela) || !marcado(Marca::DCO))
        return std::nullopt;
    const db::Rows r = k.query("SELECT * FROM DadosAdicionaisUsuario08 WHERE cod_ligacao = ? LIMIT 1", {cod});
    if (cad) {
        if (r.isEmpty()) {
            alterado = true;
        } else if (r.front().integer("Situacao") != 1) {
            const QString &linha = t.bancoAgencia.texto;
            const QString conta = t.contaCorrente.texto.trimmed() + t.dvContaCorrente.texto.trimmed();
            // The bank entry is read by position: in "001 - 1234" the bank is 001 and the agency
            // 1234. The stored account includes its check digit, so 12345 with digit 6 is compared
            // as "123456".
            if (r.front().integer("Cod_banco") != linha.left(3).toLongLong() ||
                r.front().integer("Cod_agencia") != linha.mid(6, 4).toLongLong() ||
                r.front().text("contacorrente").trimmed() != conta)
                alterado = true;
        } else if (!resp.contains(Pergunta::DCOEmCadastro)) {
            v.pergunta = Pergunta::DCOEmCadastro;
            v.textoPergunta = u("O código de ligação ") + t.codLigacao.texto.trimmed() +
                              u(" já está em processo de cadastro de DCO no banco ") +
                              QString::number(r.front().integer("Cod_banco")) + u(", agência : ") +
                              QString::number(r.front().integer("Cod_agencia")) + u(". Deseja prosseguir ?");
        } else if (!resp.value(Pergunta::DCOEmCadastro)) {
            // A no clears the chosen bank and ends the run with a notice.
            t.bancoAgencia = Lista{};
            return Recusa{{{u("Processo interrompido!"), caixa::Informacao, kTitulo, false}}, -1, {}, false};
        }
    } else if (r.isEmpty()) {
        // This is a notice and not a refusal: the main tick goes and the remaining steps still
        // run, so other changes can be saved.
        v.avisos.push_back({u("O usuário informado (") + t.codLigacao.texto.trimmed() +
                                u(") não possui solicitação ou cadastro de DCO, por isso não será possível realizar "
                                  "o cancelamento de DCO."),
                            caixa::Informacao, kTituloMin, false});
        desmarca(t, Marca::DCO);
    } else if (r.front().integer("Situacao") == 3) {
        return recusa("O cadastro de DCO desse usuário já se encontra cancelado. Verifique...!", -1, {},
                      caixa::Informacao);
    } else {
        alterado = true;
    }
    return std::nullopt;
}

// 48 to 51: changes without a comparison, additional data, the meter with
// the same economies, and whether anything changed at all.
std::optional<Recusa> Itens::finais()
{
    if ((marcado(Marca::ConsumoFixo) && t.consumoFixoNaLista) || marcado(Marca::Documento) ||
        marcado(Marca::Imagem) || t.recadAlterado)
        alterado = true;
    if (t.usaDadosAdicionais) {
        for (LinhaDadoAdicional &l : t.dadosAdicionais) {
            if (l.marca != "x")
                continue;
            // Letter case and outer blanks are ignored, so retyping the loaded value in capitals
            // removes the mark and changes nothing.
            if (l.carregado.trimmed().toUpper() == l.valor.trimmed().toUpper()) {
                l.marca.clear();
                continue;
            }
            // A number erased by the clerk is sent on as "0". This happens before the validation,
            // which thus sees the filled value.
            if (l.tipo == u("NÚMERO") && l.valor.trimmed().isEmpty())
                l.valor = "0";
            // The change text ends a new value at its first "$" and a field
            // at its first "}": the accounts would get the value cut short.
            if (l.valor.contains(u'$') || l.valor.contains(u'}'))
                return Recusa{{{u("O valor de ") + l.titulo.trimmed() +
                                    u(" não pode conter \"$\" nem \"}\". Verifique...!"),
                                caixa::Critico, kTituloMin, false}},
                              -1,
                              {},
                              false};
            const dadosadic::Validacao d = dadosadic::ValidaDadoAdicional(k, l.campo, l.valor, cod);
            if (!d.ok()) {
                // The faults are gathered, so one refusal can carry several messages at once.
                Recusa r;
                if (d.semCampo)
                    r.mensagens << critica("Campo adicional não existe. Verifique!", kTituloMin);
                if (d.naoNumerico)
                    r.mensagens << critica("Não é possível inserir caracter em campo númerio", "CONTROLE DE DADOS");
                if (d.duplicado)
                    r.mensagens << Mensagem{dadosadic::TextoDuplicado(l.titulo) + "\n" + u("Operação cancelada."),
                                            caixa::Critico, kTituloMin, false};
                return r;
            }
            alterado = true;
        }
    }
    // Asks for confirmation when the meter changed while the domestic economy and its type stayed
    // as stored. The boxes are compared as three-digit text, so a stored 1 matches "001".
    if (t.hidrEconomias && t.hidrometro.trimmed() != usr.text("Hidrometro").trimmed() &&
        t.economias[0].texto == zeros(usr.integer("economia_dom"), 3) &&
        t.economias[1].texto == zeros(usr.integer("tipo_dom"), 3)) {
        if (!resp.contains(Pergunta::HidrometroEconomias)) {
            v.pergunta = Pergunta::HidrometroEconomias;
            v.textoPergunta = u("Atenção...!") + "\r\r" + u("Número do hidrômetro modificado.") + "\r\n" +
                              u("Verifique o tipo de economia!") + "\r\r" + u("Deseja continuar sem alteração?") +
                              "\r\n";
            return std::nullopt;
        }
        // A no returns a refusal without a message and leads to the domestic economy box. A yes
        // counts as a change and leaves an audit text with the values that were kept.
        if (!resp.value(Pergunta::HidrometroEconomias))
            return Recusa{{}, -1, "MskEconomia_dom", false};
        v.auditoriaEconomia = "Economia Dom: " + t.economias[0].texto + " e Tipo Dom: " + t.economias[1].texto;
        alterado = true;
    }
    // The built area was checked as a number above; its range is the column's.
    if (!t.recusaArea.isEmpty())
        return Recusa{{{t.recusaArea, caixa::Critico, kTitulo, false}}, -1, "TxtAreaConstruida", false};
    // This must stay the last test, since the other steps and the blocks above may still raise the
    // flag.
    if (!alterado)
        return recusa("Nenhum alteração cadastral informada. Verifique...!", PgAltCad1, "CmdFinalizar",
                      caixa::Informacao);
    return std::nullopt;
}

} // namespace

bool Campo::vazio() const
{
    // A masked box holds its separators even when nothing was typed, so it counts as empty when it
    // has no digits: "  /  /    " is blank although trimming leaves the slashes.
    return mascara ? Somente_Numeros(texto).isEmpty() : texto.trimmed().isEmpty();
}

std::optional<Mensagem> ServicoAuxDuplicado(const QStringList &selecionados)
{
    QString vistos;
    for (const QString &l : selecionados) {
        // The code is the first three of the entry's last five characters. The dash added after
        // each one keeps neighbours apart: "001" and "004" joined directly would contain "010" and
        // report a duplicate that is not there.
        const QString codigo = l.right(5).left(3).trimmed();
        if (vistos.contains(codigo))
            return critica("Atenção...! O serviço auxiliar está cadastrado em duplicidade. Verifique...!", kTituloMin);
        vistos += codigo + "-";
    }
    return std::nullopt;
}

Verificacao Verifica(db::Connection &contas, TelaVerif &t, const Respostas &respostas)
{
    Verificacao v;
    // The bank data is checked before the request's own fields, so a fault there is the one
    // reported when both have one.
    v.recusa = verificaBanco(t);
    if (!v.recusa)
        v.recusa = verificaRequerimento(t);
    // Items, unless a saved request is already past the clerk's stage.
    if (v.recusa || (t.atualizacao && t.situacaoAberta >= 5))
        return v;
    const db::Rows usuarios = contas.query("SELECT * FROM usuario WHERE cod_ligacao = ? LIMIT 1",
                                           {t.codLigacao.texto.trimmed().toLongLong()});
    if (usuarios.isEmpty()) {
        v.recusa = recusa("Usuário não encontrado. Verifique...!", PgAltCad1);
        return v;
    }
    // `itens` refers to the row inside `usuarios`, which must stay alive and unchanged until the
    // loop ends.
    Itens itens(contas, t, respostas, v, usuarios.front());
    using Passo = std::optional<Recusa> (Itens::*)();
    // The order carries meaning: cadastros() reads the economies tick that cobranca() may have
    // removed, and finais() judges the flag the other steps have set.
    for (const Passo p : {&Itens::imovel, &Itens::cobranca, &Itens::identidade, &Itens::cadastros, &Itens::DCO,
                          &Itens::finais}) {
        v.recusa = (itens.*p)();
        // A question stops the loop as a refusal does, so one run raises at most one question.
        if (v.recusa || v.pergunta)
            return v;
    }
    return v;
}

const QVector<std::pair<Marca, const char *>> &CaixasDasMarcas()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The box names are plain text that the compiler cannot check, and a renamed tick
    // box must be changed here too.
    static const QVector<std::pair<Marca, const char *>> caixas = {
        {Marca::Nome, "ChkAlt_Nome"}, {Marca::EndImo, "ChkAlt_EndImo"}, {Marca::EndCorr, "ChkAlt_EndCorr"},
        {Marca::ObsConta, "ChkAlt_ObsConta"}, {Marca::ObsLeitura, "ChkAlt_ObsLeitura"},
        {Marca::AreaConstruida, "ChkAlt_AreaConstruida"}, {Marca::CobrarResiduo, "ChkCobrarResiduo"},
        {Marca::Economias, "ChkAlt_Economias"}, {Marca::Vencimento, "ChkAlt_Vencimento"},
        {Marca::Telefone, "ChkAlt_Telefone"}, {Marca::TelefoneCelular, "ChkAlt_Telefone_Celular"},
        {Marca::TelefoneComercial, "ChkAlt_Telefone_Comercial"}, {Marca::Email, "ChkAlt_Email"},
        {Marca::NomeMae, "chkNomeMae"}, {Marca::NomePai, "chkNomePai"}, {Marca::NomeMaeProp, "chkNomeMaeProp"},
        {Marca::NomePaiProp, "chkNomePaiProp"}, {Marca::DocRG, "ChkAlt_Doc_RG"}, {Marca::DocCIC, "ChkAlt_Doc_CIC"},
        {Marca::DocCNPJ, "ChkAlt_Doc_CNPJ"}, {Marca::NomeProp, "ChkAlt_Nome_Proprietario"},
        {Marca::TelefoneProp, "ChkAlt_Telefone_prop"}, {Marca::TelefoneCelularProp, "ChkAlt_Telefone_Celular_prop"},
        {Marca::TelefoneComercialProp, "ChkAlt_Telefone_Comercial_prop"}, {Marca::EmailProp, "ChkAlt_Email_prop"},
        {Marca::DocRGProp, "ChkAlt_Doc_RG_prop"}, {Marca::DocCICProp, "ChkAlt_Doc_CIC_prop"},
        {Marca::DocCNPJProp, "ChkAlt_Doc_CNPJ_prop"}, {Marca::Hidrometro, "ChkAlt_Hidrometro"},
        {Marca::TipoEntregaConta, "ChkAlt_TipoEntregaConta"}, {Marca::Servico, "ChkAlt_Servico"},
        {Marca::TipoCobranca, "ChkAlt_TipoCobranca"}, {Marca::Ligacao, "ChkAlt_Ligacao"},
        {Marca::ServicoAux, "ChkAlt_ServicoAux"}, {Marca::Convenio, "ChkAlt_Convenio"},
        {Marca::PrazoCorte, "ChkAlt_PrazoCorte"}, {Marca::InscricaoCad, "ChkAlt_InscricaoCad"},
        {Marca::DCO, "ChkAlt_DCO"}, {Marca::CadDCO, "ChkCad_DCO"}, {Marca::CancelaDCO, "ChkCancela_DCO"},
        {Marca::ConsumoFixo, "ChkConsumoFixo"}, {Marca::Documento, "chk_doc"}, {Marca::Imagem, "chkImg"}};
    return caixas;
}

const QVector<std::pair<Campo TelaVerif::*, const char *>> &CaixasDosCampos()
{
    using T = TelaVerif;
    // The member pointers let one loop reach these fields of any TelaVerif by box name.
    static const QVector<std::pair<Campo T::*, const char *>> caixas = {
        {&T::codLigacao, "TxtCod_Ligacao"}, {&T::nomeRequerente, "TxtNome_requerente"},
        {&T::arrayEndRequerente, "txtArray_EndRequerente"}, {&T::numRequerente, "MskEnd_num_requerente"},
        {&T::numServico, "Mskend_num_servico"}, {&T::deferimentoData, "Mskdeferimento_data"},
        {&T::contaCorrente, "txtContaCorrente"}, {&T::dvContaCorrente, "txtDvContaCorrente"}, {&T::nome, "TxtAlt_Nome"},
        {&T::nomeProp, "TxtAlt_Nome_Proprietario"}, {&T::numImo, "MskNum_imo"}, {&T::numCorr, "MskNum_Corr"},
        {&T::vencimentoDia, "MskVencimento_Dia"}};
    return caixas;
}

const QVector<std::pair<Lista TelaVerif::*, const char *>> &CaixasDasListas()
{
    using T = TelaVerif;
    // These boxes are lists, held as Lista because the checks also need the chosen index and
    // whether the text is a known entry.
    static const QVector<std::pair<Lista T::*, const char *>> caixas = {
        {&T::tipoAlteracao, "CmbTipo_Alteracao"}, {&T::endRequerente, "CmbEnd_requerente"},
        {&T::endServico, "Cmbend_servico"}, {&T::tipoCobranca, "CmbTipo_Cobranca"}, {&T::bancoAgencia, "cmbBanco_Agencia"},
        {&T::motivoCancelamento, "cmbMotivoCancelamentoDCO"}, {&T::endImo, "CmbEnd_imo"}, {&T::endCorr, "CmbEnd_corr"},
        {&T::vencimentoRef, "CmbVencimento_Ref"}, {&T::tipoEntregaConta, "CmbTipoEntregaConta"},
        {&T::servico, "CmbServico"}};
    return caixas;
}

const QVector<std::pair<QString TelaVerif::*, const char *>> &CaixasDosTextos()
{
    using T = TelaVerif;
    // These boxes are held as bare text with no mask flag. Checks that need the digits, such as
    // the phone length, have to strip the punctuation themselves.
    static const QVector<std::pair<QString T::*, const char *>> caixas = {
        {&T::complImo, "TxtCompl_imo"}, {&T::complCorr, "TxtCompl_Corr"}, {&T::arrayEndCorresp, "txtArray_EndCorresp"},
        {&T::obsConta, "TxtObs_Conta"}, {&T::obsLeitura, "TxtObs_Leitura"}, {&T::areaConstruida, "TxtAreaConstruida"},
        {&T::telefone, "MskTelefone_Alt"}, {&T::telefoneCelular, "MskTelefoneCelular_Alt"},
        {&T::telefoneComercial, "MskTelefoneComercial_Alt"}, {&T::email, "txtEmail"}, {&T::nomeMae, "txtNomeMae"},
        {&T::nomePai, "txtNomePai"}, {&T::nomeMaeProp, "txtNomeMaeProp"}, {&T::nomePaiProp, "txtNomePaiProp"},
        {&T::docRG, "TxtDoc_RG_Alt"}, {&T::docCIC, "MskDoc_CIC_Alt"}, {&T::docCNPJ, "MskDoc_CNPJ_alt"},
        {&T::telefoneProp, "MskTelefone_Alt_prop"}, {&T::telefoneCelularProp, "MskTelefoneCelular_Alt_prop"},
        {&T::telefoneComercialProp, "MskTelefoneComercial_Alt_prop"}, {&T::emailProp, "txtEmail_prop"},
        {&T::docRGProp, "TxtDoc_RG_Alt_prop"}, {&T::docCICProp, "MskDoc_CIC_Alt_prop"},
        {&T::docCNPJProp, "MskDoc_CNPJ_alt_prop"}, {&T::dataExpiracao, "MskDataExpiracao"},
        {&T::prazoCorte, "MskAlt_PrazoCorte"}, {&T::hidrometro, "TxtHidrometro"}};
    return caixas;
}

} // namespace rq::altcadinteg
