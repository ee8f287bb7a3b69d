#pragma once
// The request type (one row of Tipo_Requerimento) as its readers and its
// register see it: the labels the clerks choose and the codes stored, the
// strings packed into one column (sections, change items, documents,
// execution time, inspections, collector checks, responsible names), the
// values of a new type and those written in place of an empty field.
// Every window that reads a type decodes its columns here, so a code means
// the same everywhere.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace rq::tiporeq {

// ---- labels and codes ----

struct Opcao {
    QString codigo;
    QString rotulo;
};
using Tabela = QVector<Opcao>;

// In the order the register's lists offer them.
const Tabela &familias();          // Tipo: 0, 2, 1, 3
const Tabela &emiteRequerimento(); // emite_requerimento
const Tabela &emiteConta();        // emite_Conta
const Tabela &emiteOS();           // emite_os
const Tabela &tiposCobranca();     // TipoCobrPadrao
const Tabela &informaContas();     // Informa_Contas_e_Consumo
const Tabela &corteRelig();        // corte_relig
const Tabela &simNao();            // the yes/no switches: "SIM" S, "NÃO" N
const Tabela &situacoes();         // Situacao: "ATIVO" A, "CANCELADO" C
const Tabela &aplicacoes();        // events of the notice texts (Aplicacao)

// The label of a stored code (trimmed); empty when the table has none.
QString rotulo(const Tabela &t, const QString &codigo);
QString rotulo(const Tabela &t, int codigo);
// The code of a label; `seNenhum` when no label matches.
QString codigo(const Tabela &t, const QString &rotulo, const QString &seNenhum = {});
QStringList rotulos(const Tabela &t);

// A switch is on only when it holds 'S' (an empty or unset one is off).
bool sim(const QVariant &valor);

enum Familia { AlteracaoCadastral = 0, PedidoLigacao = 1, Diversos = 2, OsRevelia = 3 };

// The family of a label; none for another text.
std::optional<int> familiaDoRotulo(const QString &rotulo);

// Combinations by family. Request forms 'P' and 'F' belong to connection
// requests; work orders 'O' and 'F' to orders without request only.
bool emiteRequerimentoPermitido(int familia, const QString &codigo);
bool emiteOSPermitido(int familia, const QString &codigo);

// ---- the type's code ----

// 997 marks the requests of the remote-request routine; 996 is never drawn.
inline constexpr qint64 kCodigosReservados[] = {996, 997};
bool codigoReservado(qint64 codigo);

// "VISTORIA..." is stored as "VIST. ..." (the name trimmed; its ninth to
// 58th characters, trimmed, after the prefix). Other names unchanged.
QString nomeVistoria(const QString &nome);
// A description never holds a quote.
bool temAspas(const QString &texto);

// ---- tipo_os: work-order sections ----

struct Secao {
    QString codigo;
    QString rotulo;
};
// The sections a clerk can choose, in list order; 13 only with the
// additional-data flag (setting CONTROLE 168 "SIM").
QVector<Secao> secoes(bool dadosAdicionais);
// A list entry: the label padded to 42, then the code.
QString linhaSecao(const Secao &s);
// The code read back from an entry (its last two characters).
QString codigoDaLinhaSecao(const QString &linha);

struct TipoOS {
    QStringList secoes;     // chosen sections, list order (01 and 05 not among them)
    bool materiais = false; // 01: materials listed
    bool emBranco = false;  // 05: blank material lines
};
// The chosen sections in list order, then "01" when materials are listed and
// "05" when blank lines are printed, unless the sections are exactly "15";
// "00" when nothing is chosen.
QString montaTipoOS(const TipoOS &t);
TipoOS leTipoOS(const QString &tipoOS);
// Section 09 only for family 2; 06 and 10 exclusive.
inline const QString kSecaoRevisaoConta = "09";
inline const QString kSecaoAfericao1 = "06";
inline const QString kSecaoAfericao2 = "10";

// ---- altCad_permissao: registration-change items ----

// The settings that decide which items are offered.
struct ParametrosAltCad {
    QString controle006, controle007, controle124, controle129, controle152, controle168;
    int tabelaLixo = 0; // Tabela_lixo of Controle
};
struct ItemAltCad {
    QString codigo;
    QString rotulo;
};
// The items offered, in list order (41 always last).
QVector<ItemAltCad> itensAltCad(const ParametrosAltCad &p);
// A list entry: "NOME - 01".
QString linhaAltCad(const ItemAltCad &i);
// The code read back from the last two characters of the trimmed entry.
QString codigoDaLinhaAltCad(const QString &linha);
// The chosen codes in list order; one blank when none.
QString montaAltCad(const QStringList &codigos);
QStringList leAltCad(const QString &altCad);

// ---- UsoObrigDocRequerido ----

struct Documentos {
    bool requerimento = false, cpf = false, rg = false, cnpj = false, email = false, telefone = false;
};
// Six 'S'/'N'; e-mail and telephone only for families 0, 1 and 2.
QString montaDocumentos(const Documentos &d, int familia);
Documentos leDocumentos(const QString &texto);
bool documentosContatoPermitidos(int familia);

// ---- TempoExecucao ----

struct TempoExecucao {
    bool horas = false; // 'H'; else days
    int quantidade = 0; // 0: not set
};
// 'H' or 'D' and three digits; "D000" when not set.
QString montaTempo(const TempoExecucao &t);
TempoExecucao leTempo(const QString &texto);

// ---- emite_vistoria ----

struct Vistoria {
    int quantidade = 0;       // inspections issued for a request
    bool cancelaReq = false;  // cancel the request after the last one
    int cobraAPartir = 0;     // charged from this one on; 0 none
};
// "02S01": count, S/N, charged-from (never above the count).
QString montaVistoria(const Vistoria &v);
Vistoria leVistoria(const QString &texto);
// Inspection number `n` (from 1) is charged.
bool vistoriaCobrada(const Vistoria &v, int n);

// ---- validacampos_coletor ----

struct ValidaColetor {
    bool hidrometroNovo = false, leituraNova = false, leituraAntiga = false, veiculos = false,
         dadosTecnicos = false;
};
QString montaValidaColetor(const ValidaColetor &v);
ValidaColetor leValidaColetor(const QString &texto);
// Setting CONTROLE 138 lets the register read and write the column.
bool validaColetorEmUso(const QString &controle138);

// ---- responsavelExec ----

// Four names, each trimmed and padded to 30, in box order.
QString montaResponsaveis(const QStringList &nomes);
QStringList leResponsaveis(const QString &texto);

// ---- a new type and empty fields ----

inline const QString kResponsavelPadrao = QString::fromUtf8("Resp. pela execução");
inline const QString kCabecalhoNovo = QString::fromUtf8("Ordem de serviço");
inline const QString kCabecalhoVazio = QString::fromUtf8("Ordem de Serviço");
QString termoPadrao();          // families 0, 2 and 3
QString termoPedidoLigacao();   // family 1

struct Coluna {
    QString coluna;
    QVariant valor;
};
// The columns of the work-order tabs (and those the register never shows)
// as a new type stores them.
QVector<Coluna> colunasOSNovo();
// The value written for a column whose field is empty (texts trimmed);
// the value itself otherwise.
QVariant valorOuVazio(const QString &coluna, const QVariant &valor);

} // namespace rq::tiporeq
