#pragma once
// The check before a save of the integrated registration change, without
// its window: the request's own fields, then every ticked item against the
// customer's register. The window gathers what the clerk entered into a
// TelaVerif, runs Verifica, asks the question it gives (if any) and runs it
// again with the answer, then writes the tidied value back and shows the
// refusal. Rerunning is safe: the check only reads until it passes.

#include "platform/db/banco.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::altcadinteg {

// A box as the check reads it: a masked box left untouched still holds its
// separators, so only its digits tell whether it is blank.
struct Campo {
    QString texto;
    bool mascara = false;
    bool vazio() const;
};

// A combo: its text, selected line and whether the text is one of its lines.
struct Lista {
    QString texto;
    int indice = -1;
    bool conhecido = true;
    bool vazio() const { return texto.trimmed().isEmpty(); }
};

// The tick boxes (and the two direct-debit options) the check reads and
// may untick.
enum class Marca {
    Nome, EndImo, EndCorr, ObsConta, ObsLeitura, AreaConstruida, CobrarResiduo, Economias, Vencimento, Telefone,
    TelefoneCelular, TelefoneComercial, Email, NomeMae, NomePai, NomeMaeProp, NomePaiProp, DocRG, DocCIC, DocCNPJ,
    NomeProp, TelefoneProp, TelefoneCelularProp, TelefoneComercialProp, EmailProp, DocRGProp, DocCICProp, DocCNPJProp,
    Hidrometro, TipoEntregaConta, Servico, TipoCobranca, Ligacao, ServicoAux, Convenio, PrazoCorte, InscricaoCad, DCO,
    CadDCO, CancelaDCO, ConsumoFixo, Documento, Imagem
};

// One row of the additional-data grid: field, title, mark ("x"), value
// shown, value loaded, kind.
struct LinhaDadoAdicional {
    QString campo, titulo, marca, valor, carregado, tipo;
};

struct TelaVerif {
    // The request type's switches and the window's state.
    qint64 codRequerimento = 0;
    QString mesReferencia, usoObrigDocRequerido, emiteOS;
    int tamanhoContaCorrente = 0, tabelaLixo = 0, situacaoAberta = 0;
    bool atualizacao = false, hidrEconomias = false, usaDadosAdicionais = false, recadAlterado = false;
    QSet<Marca> marcas;
    bool tipoCobrancaHabilitado = true;

    // The request.
    Campo codLigacao, nomeRequerente, arrayEndRequerente, numRequerente;
    Lista tipoAlteracao, endRequerente, endServico, tipoCobranca;
    // Documents, CPF, RG, CNPJ, e-mail and phone, in the order of the
    // type's mandatory-use switches.
    QVector<Campo> documentos = QVector<Campo>(6);
    Campo numServico, deferimentoData;
    bool deferimentoEscolhido = false;

    // Direct debit.
    Lista bancoAgencia, motivoCancelamento;
    Campo contaCorrente, dvContaCorrente;

    // Items.
    Campo nome, nomeProp, numImo, numCorr, vencimentoDia;
    Lista endImo, endCorr, vencimentoRef, tipoEntregaConta, servico;
    QString complImo, complCorr, arrayEndCorresp, obsConta, obsLeitura, areaConstruida, cobrarResiduo;
    // Economies: dom, com, ind, pub, out, each number then type.
    QVector<Campo> economias = QVector<Campo>(10);
    QString telefone, telefoneCelular, telefoneComercial, email, nomeMae, nomePai, nomeMaeProp, nomePaiProp, docRG,
        docCIC, docCNPJ;
    QString telefoneProp, telefoneCelularProp, telefoneComercialProp, emailProp, docRGProp, docCICProp, docCNPJProp;
    QString altTipoCobranca, ligacao, dataExpiracao, prazoCorte, hidrometro;
    QStringList servicosAuxEscolhidos, convenios;
    int inscricoesNaLista = 0;
    QVector<LinhaDadoAdicional> dadosAdicionais;
    // The hand-over lists of the item dialogs.
    bool prazoCorteParametro = false, prazoCorteNaLista = false, consumoFixoNaLista = false;
    QVector<QStringList> inscricoes;
    // The built area's refusal by its column ("" when it can be stored).
    QString recusaArea;
};

// The window's boxes a TelaVerif is gathered from, by box name: the ticks,
// the boxes whose blankness the check reads (a mask's separators alone are
// blank), the combos and the plain texts.
const QVector<std::pair<Marca, const char *>> &CaixasDasMarcas();
const QVector<std::pair<Campo TelaVerif::*, const char *>> &CaixasDosCampos();
const QVector<std::pair<Lista TelaVerif::*, const char *>> &CaixasDasListas();
const QVector<std::pair<QString TelaVerif::*, const char *>> &CaixasDosTextos();

struct Mensagem {
    QString texto;
    int estilo = 0; // caixa::Critico and the like
    QString titulo;
    bool beep = false;
};

// What stops a save: its boxes, then the page and the box to show ("" and
// -1: none). `limpa` resets the window after the boxes.
struct Recusa {
    QVector<Mensagem> mensagens;
    int aba = -1;
    QString foco;
    bool limpa = false;
};

enum class Pergunta { TipoCobranca, DCOEmCadastro, HidrometroEconomias };
using Respostas = QMap<Pergunta, bool>;

struct Verificacao {
    // Boxes shown on the way, in order; the run with an answer repeats the
    // ones before its question.
    QVector<Mensagem> avisos;
    std::optional<Pergunta> pergunta;
    QString textoPergunta;
    std::optional<Recusa> recusa;
    // The audit a Yes to the meter question asks for (operation 530).
    QString auditoriaEconomia;
    bool passou() const { return !pergunta && !recusa; }
};

// The check, tidying `t` as the writer reads it (unchanged items unticked,
// blank numbers filled). Database failures reach the caller.
Verificacao Verifica(db::Connection &contas, TelaVerif &t, const Respostas &respostas);

// The auxiliary services chosen twice among the selected lines: the
// refusal's box, none when each is chosen once.
std::optional<Mensagem> ServicoAuxDuplicado(const QStringList &selecionados);

} // namespace rq::altcadinteg
