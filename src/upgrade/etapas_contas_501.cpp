// Accounts block 5.0.01: the protest tables of the debt collection and the
// protest office's codes, the protest menus, two print switches of the
// reading occurrences, two validity columns of the collection accounts and
// the numbering of the request files taken from the self-service link.
#include "upgrade/etapas_contas_50_apoio.h"
#include "upgrade/menus_declarados.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"

#include <QDate>

namespace upgrade {

using namespace contas40;
using namespace contas50;
using namespace schema;

namespace {

// Builds the ordered steps of one accounts upgrade block. The public function at the end returns
// the list, pairing each step's name with a function that is handed a Contexto when the step runs
// and answers with the instructions to carry out. Two of those functions are large enough to stand
// apart, one for the tables and their code rows, the other for the menus; the rest are short
// lambdas. Within a step the order of instructions matters, since tables and columns are created
// before the statements that fill them. The last step writes through program-wide state instead of
// the Contexto.
struct CodigoProtesto {
    // These point at string literals, so nothing has to be freed. An entry must fit the table
    // filled from it: one character of type, up to 10 of code and up to 100 of description.
    const char *tipo, *codigo, *descricao;
};

// The protest office's occurrences ('O') and irregularities ('I'), stored
// exactly as the office writes them (its typos included).
const CodigoProtesto kCodigos[] = {
    {"O", "1", "PAGO"},
    {"O", "2", "PROTESTADO"},
    {"O", "3", "RETIRADO"},
    {"O", "4", "SUSTADO"},
    {"O", "5", "DEVOLVIDO PELO CARTÓRIO POR IRREGULARIDADE - SEM CUSTAS"},
    {"O", "6", "DEVOLVIDO PELO CARTÓRIO POR IRREGULARIDADE - COM CUSTAS"},
    {"O", "7", "LIQUIDAÇÃO COM CONDICIONAL"},
    {"O", "8", "TÍTULO ACEITO"},
    {"O", "9", "EDITAL"},
    {"O", "A", "PORTESTO DO BANCO CANCELADO"},
    {"O", "B", "PROTESTO JÁ EFETUADO"},
    {"O", "C", "PROTESTO POR EDITAL"},
    {"O", "D", "RETIRADA POR EDITAL"},
    {"O", "E", "PROTESTO DE TERCEIRO CANCELADO"},
    {"O", "G", "SUSTADO DEFINITIVO"},
    {"O", "I", "EMISSÃO DE 2a VIA DO INSTRUMETNO DE PROTESTO"},
    {"O", "J", "CANCELAMENTO JÁ EFETUADO ANTERIORMENTE"},
    {"O", "X", "CANCELAMENTO NÃO EFETUADO"},
    {"I", "01", "DATA DA APRESENTAÇÃO INFERIOR À DATA DE VENCIMENTO"},
    {"I", "02", "FALTA DE COMPROVANTE DA PRESTAÇÃO DE SERVIÇO"},
    {"I", "03", "NOME DO SACADO INCOMPLETO/INCORRETO"},
    {"I", "04", "NOME DO CEDENTE INCOMPLETO/INCORRETO"},
    {"I", "05", "NOME DO SACADOR INCOMPLETO/INCORRETO"},
    {"I", "06", "ENDEREÇO DO SACADO INSUFICIENTE"},
    {"I", "07", "CNPJ/CPF DO SACADO INVÁLIDO/INCORRETO"},
    {"I", "08", "CNPJ/CPF INCOMPATÍVEL C/ O NOME DO SACADO/SACADOR/AVALISTA"},
    {"I", "09", "CNPJ/CPF DO SACADO INCOMPATÍVEL COM O TIPO DE DOCUMENTO"},
    {"I", "10", "CNPJ/CPF DO SACADOR INCOMPATÍVEL COM A ESPÉCIE"},
    {"I", "11", "TÍTULO ACEITO SEM A ASSINATURA DO SACADO"},
    {"I", "12", "TÍTULO ACEITO RASURADO OU RASGADO"},
    {"I", "13", "TÍTULO ACEITO - FALTA TÍTULO (AG CED: ENVIAR)"},
    {"I", "14", "CEP INCORRETO"},
    {"I", "15", "PRAÇA DE PAGAMENTO INCOMPATÍVEL COM ENDEREÇO"},
    {"I", "16", "FALTA NÚMERO DO TÍTULO"},
    {"I", "17", "TÍTULO SEM ENDOSSO DO CEDENTE OU IRREGULAR"},
    {"I", "18", "FALTA DATA DE EMISSÃO DO TÍTULO"},
    {"I", "19", "TÍTULO ACEITO: VALOR POR EXTENSO DIFERENTE DO VALOR POR NUMÉRICO"},
    {"I", "20", "DATA DE EMISSÃO POSTERIOR AO VENCIMENTO"},
    {"I", "21", "ESPÉCIE INVÁLIDA PARA PROTESTO"},
    {"I", "22", "CEP DO SACADO INCOMPATÍVEL COM A PRAÇA DE PROTESTO"},
    {"I", "23", "FALTA ESPÉCIE DO TÍTULO"},
    {"I", "24", "SALDO MAIOR QUE O VALOR DO TÍTULO"},
    {"I", "25", "TIPO DE ENDOSSO INVÁLIDO"},
    {"I", "26", "DEVOLVIDO POR ORDEM JUDICIAL"},
    {"I", "27", "DADOS DO TÍTULO NÃO CONFEREM COM DISQUETE"},
    {"I", "28", "SACADO E SACADOR/AVALISTA SÃO A MESMA PESSOA"},
    {"I", "29", "CORRIGIR A ESPÉCIE DO TÍTULO"},
    {"I", "30", "AGUARDAR UM DIA ÚTIL APÓS O VENCIMENTO PARA PROTESTAR"},
    {"I", "31", "DATA DO VENCIMENTO RASURADA"},
    {"I", "32", "VENCIMENTO - EXTENSO NÃO CONFERE COM NÚMERO"},
    {"I", "33", "FALTA DATA DE VENCIMENTO NO TÍTULO"},
    {"I", "34", "DM/DMI SEM COMPROVANTE AUTENTICADO OU DECLARAÇÃO"},
    {"I", "35", "COMPROVANTE ILEGÍVEL PARA CONFERÊNCIA E MICROFILMAGEM"},
    {"I", "36", "NOME SOLICITADO NÃO CONFERE COM EMITENTE OU SACADO"},
    {"I", "37", "CONFIRMAR SE SÃO 2 EMITENTES. SE SIM, INDICAR OS DADOS DOS 2"},
    {"I", "38", "ENDEREÇO DO SACADO IGUAL AO DO SACADOR OU DO PORTADOR"},
    {"I", "39", "ENDEREÇO DO APRESENTANTE INCOMPLETO OU NÃO INFORMADO"},
    {"I", "40", "RUA/NÚMERO INEXISTENTE NO ENDEREÇO"},
    {"I", "41", "INFORMAR A QUALIDADE DO ENDOSSO (M OU T)"},
    {"I", "42", "FALTA ENDOSSO DO FAVORECIDO PARA O APRESENTANTE"},
    {"I", "43", "DATA DA EMISSÃO RASURADA"},
    {"I", "44", "PROTESTO DE CHEQUE PORIBIDO - MOTIVO 20/25/28/30 OU 35"},
    {"I", "45", "FALTA ASSINATURA DO EMITENTE NO CHEQUE"},
    {"I", "46", "ENDEREÇO DO EMITENTE NO CHEQUE IGUAL AO DO BANCO SACADO"},
    {"I", "47", "FALTA O MOTIVO DA DEVOLUÇÃO NO CHEQUE OU MOTIVO ILEGÍVEL"},
    {"I", "48", "FALTA ASSINATURA DO SACADOR NO TÍTULO"},
    {"I", "49", "NOME DO APRESENTANTE NÃO INFORMADO/INCOMPLETO/INCORRETO"},
    {"I", "50", "ERRO DE PREENCHIMENTO DO TÍTULO"},
    {"I", "51", "TÍTULO COM DIREITO DE REGRESSO VENCIDO"},
    {"I", "52", "TÍTULO APRESENTADO EM DUPLICIDADE"},
    {"I", "53", "TÍTULO JÁ PROTESTADO"},
    {"I", "54", "LETRA DE CÂMBIO VENCIDA - FALTA ACEITE DO SACADO"},
    {"I", "55", "TÍTULO - FALTA TRADUÇÃO POR TRADUTOR PÚBLICO"},
    {"I", "56", "FALTA DECLARAÇÃO DE SALDO ASSINADA NO TÍTULO"},
    {"I", "57", "CONTRATO DE CÂMBIO - FALTA CONTA GRÁFICA"},
    {"I", "58", "AUSÊNCIA DO DOCUMENTO FÍSICO"},
    {"I", "59", "SACADO FALECIDO"},
    {"I", "60", "SACADO APRESENTOU QUITAÇÃO DO TÍTULO"},
    {"I", "61", "TÍTULO DE OUTRA JURISDIÇÃO TERRITORIAL"},
    {"I", "62", "TÍTULO COM EMISSÃO ANTERIOR À CONCORDATA DO SACADO"},
    {"I", "63", "SACADO CONSTA NA LISTA DE FALÊNCIA"},
    {"I", "64", "APRESENTANTE NÃO ACEITA PUBLICAÇÃO DE EDITAL"},
    {"I", "65", "DADOS DO SACADOR EM BRANCO OU INVÁLIDO"},
};

// Returns the creations first and the code rows last, because the inserts need the fourth table to
// be there. Moving the loop above that creation would leave every insert without a target.
QVector<Instrucao> tabelasProtesto(Contexto &x)
{
    // Shorthand for a NOT NULL column that names no default, so a later insert has to supply its
    // value. Columns that need a default or may hold NULL call col directly.
    auto nn = [](const char *nome, Tipo t) { return col(nome, t, true); };
    QVector<Instrucao> out;
    // Keyed by presenter code, so a presenter has one row. CartaCancelamento is the one column
    // here that may be NULL; code that registers a presenter must give values for the others, even
    // if only empty text or 0.
    out << criaComChave(x,
                        tabela("DA_CadApresentante_Protesto",
                               {nn("Cod_apresentante", Int()), nn("Nome_apresentante", VarChar(100)),
                                nn("NumIdentificacaoApresentante", VarChar(50)), nn("Nome_cedente", VarChar(100)),
                                nn("Nome_sacador", VarChar(100)), nn("CNPJ_sacador", VarChar(15)), nn("NossoNumero", VarChar(10)),
                                nn("Endereco_sacador", VarChar(100)), nn("CEP_sacador", VarChar(10)),
                                nn("Cidade_sacador", VarChar(100)), nn("UF_sacador", VarChar(2)), nn("Cod_comarca", VarChar(10)),
                                nn("Praca_pagto", VarChar(100)), nn("Valor_maximo", Money()), nn("Num_sequencial", Int()),
                                nn("NomeCartorioProtesto", VarChar(100)), col("CartaCancelamento", Text()),
                                nn("Cod_cedente", VarChar(50)), nn("Cod_banco", Int()), nn("Cod_agencia", Int()),
                                nn("Endereco_copia_arquivo", VarChar(500))}),
                        {"Cod_apresentante"});
    // The file number is part of the key, so the same certificate may be sent again in another
    // file but appears once in each. Certificate 3 of debt 7 can have rows for files 12 and 13,
    // while a second row for file 12 is refused. Both code columns start as 'INI', which is not
    // among the codes loaded below, so an inner join to the code table drops rows that still hold
    // it.
    out << criaComChave(x,
                        tabela("DA_Certidao_Protesto",
                               {nn("Num_DivAtiva", Int()), nn("Num_cda", Int()), nn("Nome_devedor", VarChar(100)),
                                nn("Documento_devedor", VarChar(50)), nn("Num_arquivo", Int()), nn("Cod_ligacao", Int()),
                                nn("DataArquivoEnvio", DateTime()), nn("ValorProtestado", Money()),
                                nn("NumCartorioDistribuido", Int()), nn("NumProtocoloAtribuido", VarChar(50)),
                                nn("DataProtocolo", DateTime()), nn("DataConfirmacao", DateTime()), nn("DataRetorno", DateTime()),
                                col("Cod_ocorrencia", VarChar(10), true, "'INI'"),
                                col("Cod_irregularidade", VarChar(10), true, "'INI'"), nn("DataPagto", DateTime()),
                                col("Num_GuiaResumida", VarChar(20), true, "''"), nn("Situacao", SmallInt())}),
                        {"Num_DivAtiva", "Num_cda", "Num_arquivo"});
    // The key is a generated number, so one certificate can collect any number of notes, even
    // within the same file. The debt, certificate and file columns repeat the key of
    // DA_Certidao_Protesto and serve to find its notes, but no constraint is declared here between
    // the two tables.
    out << criaComChave(x,
                        tabela("DA_Certidao_Protesto_Obs",
                               {col("CodObservacao", Identity(), true), nn("Num_DivAtiva", Int()), nn("Num_cda", Int()),
                                nn("Cod_ligacao", Int()), nn("Num_arquivo", Int()), nn("DataObs", DateTime()), nn("Tipo", Int()),
                                nn("Operador", VarChar(10)), col("Observacao", Text())}),
                        {"CodObservacao"});
    // Both columns are needed in the key's meaning: a code is read together with its type. Codes
    // are text because some are letters and the irregularities carry a leading zero, so 'O' with
    // '1' is PAGO while 'I' with '01' concerns the presentation date. Comparing them as numbers
    // would lose that difference. The occurrence letters also have gaps (no F or H), so do not
    // assume a continuous range.
    out << criaComChave(x,
                        tabela("DA_Protesto_OcorrenciaIrregularidades",
                               {nn("Tipo", VarChar(1)), nn("Codigo", VarChar(10)), nn("Descricao", VarChar(100))}),
                        {"Tipo", "Codigo"});
    // One statement a row: in the interactive mode a refused row is passed over.
    for (const CodigoProtesto &k : kCodigos)
        out << sql(x, "INSERT INTO DA_Protesto_OcorrenciaIrregularidades (Tipo, Codigo, Descricao) VALUES (?, ?, ?)",
                   {k.tipo, k.codigo, QString::fromUtf8(k.descricao)});
    // The 18 occurrences and 65 irregularities add 83 inserts after the four tables. Their
    // descriptions have accented letters, hence the explicit UTF-8 decoding.
    return out;
}

// A row at a place an older layout of the menu already holds is not added
// (the table's key allows one row a place); the captions below rename it.
Instrucao menuSeLivre(Contexto &x, const char *nome)
{
    // The insert is only prepared here and runs later, if the place turns out to be free.
    const Instrucao insere = menuDeclarado(x, "DividaAtiva", nome);
    const QVector<int> posicoes = declaracaoMenu("DividaAtiva", nome).posicoes;
    // The place is checked when the instruction runs, not when the list is built, so it sees rows
    // added by earlier instructions of the same step. The positions and the insert are captured by
    // value, but x by reference, so the Contexto must outlive the instruction.
    return obra([&x, posicoes, insere] {
        db::Binds v;
        for (int p : posicoes)
            v << p;
        // The seven markers take the declared positions in order, Item first and then SubItem1 to
        // SubItem6, so the declaration must supply exactly seven numbers in that order.
        const qint64 n = x.c.scalar("SELECT COUNT(*) FROM menus WHERE Sistema = 'DividaAtiva' AND Item = ? AND SubItem1 = ? "
                                    "AND SubItem2 = ? AND SubItem3 = ? AND SubItem4 = ? AND SubItem5 = ? AND SubItem6 = ?",
                                    v)
                             .toLongLong();
        // An occupied place is not an error: the insert is skipped silently and the row there
        // keeps its own NomeMenu.
        if (n == 0)
            insere.faz();
    });
}

QVector<Instrucao> menusProtesto(Contexto &x)
{
    // Taken from the declaration so that the updates and the insert share one text. Changing the
    // declared caption therefore also changes which old rows the first update looks for.
    const QString envio = declaracaoMenu("DividaAtiva", "mnuEnviarProtesto").descricao;
    // Both updates test the old caption as well as the place, so a row with any other text is left
    // alone and a repeat finds nothing to change. For example, a row at 20/50/30/0 still captioned
    // as the sending entry becomes 'Protesto', and one at 20/50/30/10 reading 'Envio de arquivo
    // para Protesto' takes the declared caption.
    return {menuSeLivre(x, "mnuProtesto"), menuSeLivre(x, "mnuEnviarProtesto"),
            // Captions an older layout of this menu may have left.
            sql(x, "UPDATE menus SET DescricaoMenu = 'Protesto' WHERE Sistema = 'DividaAtiva' AND Item = 20 AND SubItem1 = 50 "
                   "AND SubItem2 = 30 AND SubItem3 = 0 AND DescricaoMenu = ?",
                {envio}),
            sql(x, "UPDATE menus SET DescricaoMenu = ? WHERE Sistema = 'DividaAtiva' AND Item = 20 AND SubItem1 = 50 "
                   "AND SubItem2 = 30 AND SubItem3 = 10 AND DescricaoMenu = 'Envio de arquivo para Protesto'",
                {envio}),
            menuSeLivre(x, "mnuReceberProtesto")};
}

// Takes no Contexto: the entry is filed under the accounts system held in the program's state,
// which must be set before the step runs. Values are passed as text, numbers included.
void gravaTela(const QString &tela, int indice, const QString &valor)
{
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, tela, indice, valor);
}

} // namespace

ListaEtapas etapasContas501()
{
    const char *v = "5.0.01 ";
    ListaEtapas l;
    // Stores the step under the name given in its Passo, so that name is written once. Steps enter
    // the list in the order of these calls.
    auto junta = [&](const Passo &p, Etapa e) { l.append({p.nome, std::move(e)}); };
    const Passo protesto = passo("cc5001_CriaTabelas_Protesto", v, " - Criando tabela de protesto",
                                 "Erro na criação da tabela de Protesto (Versão 5.0.01). ");
    junta(protesto, etapa(protesto, tabelasProtesto));
    const Passo menus = passo("cc5001_AjustaMenus", v, " - ajusta menus", "Erro no ajustar menus (Versão 5.0.01). ");
    // The probe looks for the menu's name, not its place or caption. The two caption updates leave
    // NomeMenu alone, so they cannot alter its answer.
    junta(menus, etapaSondada(menus, menusProtesto, [](Contexto &x) {
              return x.c.scalar("SELECT COUNT(*) FROM menus WHERE Sistema = 'DividaAtiva' AND NomeMenu = 'mnuProtesto'")
                         .toLongLong() != 0;
          }));
    const Passo ocorrencias = passo("cc5001_CriaCampos_Ocorrencias", v, " - Criando campo tab. Ocorrencias",
                                    "Erro na criação de campos na tab. Ocorrencias (Versão 5.0.01). ");
    // The defaults serve rows inserted later, and the UPDATE, which must follow both additions,
    // sets the rows already there. It has no WHERE, so it overwrites every row. Keep its values
    // equal to the defaults, or old and new occurrences will start out differently.
    junta(ocorrencias, etapa(ocorrencias, [](Contexto &x) {
              return QVector<Instrucao>{adiciona(x, "Ocorrencias", col("ImpComunicadoOcorr", VarChar(1), true, "'N'")),
                                        adiciona(x, "Ocorrencias", col("ImpContaWeb", VarChar(1), true, "'S'")),
                                        sql(x, "UPDATE Ocorrencias SET ImpComunicadoOcorr = 'N', ImpContaWeb = 'S'")};
          }));
    const Passo cedente = passo("cc5001_CriaCampos_Cedente", v, " - Criando campo tab. Cedente",
                                "Erro na criação de campos na tab. Cedente (Versão 5.0.01). ");
    // Same pattern as for the occurrences: existing and future accounts alike start with 'N' and 0
    // days.
    junta(cedente, etapa(cedente, [](Contexto &x) {
              return QVector<Instrucao>{adiciona(x, "Cedente", col("altera_validade", VarChar(1), true, "'N'")),
                                        adiciona(x, "Cedente", col("qte_dias_validade", Int(), true, "0")),
                                        sql(x, "UPDATE Cedente SET altera_validade = 'N', qte_dias_validade = 0")};
          }));
    const Passo reqnet = passo("cc5001_CriaRegistro_ARQUIVO_REQNET", v, " - Criando registro tab. Controle Telas",
                               "Erro na criação dos registros ARQUIVO_REQNET na tab. ControleTelas (Versão 5.0.01). ");
    // No file taken yet; the year of the run is the year of the first one.
    junta(reqnet, etapa(reqnet, [](Contexto &) {
              // Two entries under one screen name, told apart by index: 1 holds the number and 2
              // the year. The year is read inside the second instruction, at the moment it runs; a
              // run in 2024 writes "0" and then "2024".
              return QVector<Instrucao>{obra([] { gravaTela("ARQUIVO_REQNET", 1, "0"); }), obra([] {
                                            gravaTela("ARQUIVO_REQNET", 2, QString::number(QDate::currentDate().year()));
                                        })};
          }));
    return l;
}

} // namespace upgrade
