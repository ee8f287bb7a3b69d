/*
 * Converts the packed text columns of a request type to structures and back, and holds the code
 * and label tables and the starting values that go with them. Each packed column has a writer and
 * a reader that agree on fixed positions or two-character codes, so a change to one needs the same
 * change in the other, and must still suit rows already stored. Labels are found by code and codes
 * by label in the same tables. Nothing here reads a database; the only lasting data are constant
 * tables built at first use.
 */
#include "common/tiporequerimento.h"
#include "common/utf8.h"

#include <algorithm>

namespace rq::tiporeq {

namespace {

// The limits keep the result at two characters, since a third would shift whatever follows it in a
// packed column: 120 gives "99" and -3 gives "00".
QString doisDigitosTipo(int n) { return QString::number(qBound(0, n, 99)).rightJustified(2, '0'); }

// Pieces of two characters of a packed column.
QStringList paresTipo(const QString &texto)
{
    const QString t = texto.trimmed();
    QStringList out;
    // A lone last character is dropped: "02031" gives "02" and "03".
    for (int i = 0; i + 1 < t.size(); i += 2)
        out << t.mid(i, 2);
    return out;
}

QString snTipo(bool b) { return b ? "S" : "N"; }
// A position past the end counts as not set, so an empty or short text reads as "N" from there on.
bool posicaoSTipo(const QString &t, int i) { return t.size() > i && t.at(i) == QLatin1Char('S'); }

} // namespace

// ---- labels and codes ----

const Tabela &familias()
{
    // `rotulos` keeps the order written here, which is not the order of the codes. The codes are
    // the family numbers that `familiaDoRotulo` returns.
    static const Tabela t{{"0", u("ALTERAÇÃO CADASTRAL")},
                          {"2", u("REQUERIMENTOS DIVERSOS")},
                          {"1", u("PEDIDO DE LIGAÇÃO")},
                          {"3", u("OS À REVELIA")}};
    return t;
}

const Tabela &emiteRequerimento()
{
    static const Tabela t{{"C", "SIM-C/CANHOTO"},
                          {"S", "SIM-S/CANHOTO"},
                          {"F", u("SIM-C/CANHOTO-PED LIG FOLHA ÚNICA")},
                          {"P", u("SIM-S/CANHOTO-PED LIG FOLHA ÚNICA")},
                          {"A", "SIM-C/CANHOTO-PED LIG FOLHA ADICIONAL"},
                          {"N", u("NÃO")}};
    return t;
}

const Tabela &emiteConta()
{
    static const Tabela t{{"N", u("NÃO")},
                          {"S", "SIM"},
                          {"V", u("SIM - TRÊS VIAS")},
                          {"B", "SIM - COM BOLETO"},
                          {"X", u("SIM - COM BOLETO TRÊS VIAS")}};
    return t;
}

const Tabela &emiteOS()
{
    static const Tabela t{{"N", u("NÃO")},
                          {"S", "SIM"},
                          {"C", u("SIM - AGUARDAR CONFIRMAÇÃO")},
                          {"O", u("SIM - TELA DE IMPRESSÃO DA OS")},
                          {"T", "SIM - TELA DE MONITORAMENTO"},
                          {"F", "SIM - RUVADO V ERORIZA"}};
    return t;
}

const Tabela &tiposCobranca()
{
    static const Tabela t{{"0", u("SEM COBRANÇA")},
                          {"1", u("COBR. IMEDIATA/PARCELADA")},
                          {"2", u("COBR. IMEDIATA E OS PARCELADA")},
                          {"3", u("COBR. EFETUADA NO RUVADO V ERORIZA")}};
    return t;
}

const Tabela &informaContas()
{
    static const Tabela t{{"A", u("SIM (AUTOMÁTICO)")},
                          {"T", u("SIM (VIA AÇÃO DO OPERADOR)")},
                          {"L", "SIM (VIA LISTAGEM)"},
                          {"N", u("NÃO")}};
    return t;
}

const Tabela &corteRelig()
{
    static const Tabela t{{"L", "CANCELAMENTO"}, {"C", "CORTE A PEDIDO"}, {"F", "CORTE POR FPG"},
                          {"R", u("RELIGAÇÃO")},    {"V", u("VIOLAÇÃO")},     {"N", u("NÃO")}};
    return t;
}

const Tabela &simNao()
{
    static const Tabela t{{"S", "SIM"}, {"N", u("NÃO")}};
    return t;
}

const Tabela &situacoes()
{
    static const Tabela t{{"A", "ATIVO"}, {"C", "CANCELADO"}};
    return t;
}

const Tabela &aplicacoes()
{
    static const Tabela t{{"4", "OS EMITIDA"},
                          {"0", "OS BAIXADA/DEFERIDA"},
                          {"1", "OS INDEFERIDA"},
                          {"3", "REQUERIMENTO SOLICITADO"},
                          {"2", "REQUERIMENTO PAGO"}};
    return t;
}

// Blanks around the code are ignored, as a fixed-width column may bring them. An unknown code
// gives an empty label.
QString rotulo(const Tabela &t, const QString &codigo)
{
    const QString c = codigo.trimmed();
    for (const Opcao &o : t)
        if (o.codigo == c)
            return o.rotulo;
    return {};
}

QString rotulo(const Tabela &t, int codigo) { return rotulo(t, QString::number(codigo)); }

// The label must match exactly, accents included, so it should be one that `rotulos` handed out.
QString codigo(const Tabela &t, const QString &rotulo, const QString &seNenhum)
{
    for (const Opcao &o : t)
        if (o.rotulo == rotulo)
            return o.codigo;
    return seNenhum;
}

QStringList rotulos(const Tabela &t)
{
    QStringList out;
    for (const Opcao &o : t)
        out << o.rotulo;
    return out;
}

// NULL reads as false, since its text is empty; so does a lower-case "s".
bool sim(const QVariant &valor) { return valor.toString().trimmed() == "S"; }

std::optional<int> familiaDoRotulo(const QString &r)
{
    const QString c = codigo(familias(), r);
    // No value is returned for an unknown label, because 0 is itself a family and could not signal
    // failure.
    if (c.isEmpty())
        return std::nullopt;
    return c.toInt();
}

bool emiteRequerimentoPermitido(int familia, const QString &codigo)
{
    const QString c = codigo.trimmed();
    // OsRevelia accepts "N" alone. Of the other families, only PedidoLigacao may use "P" and "F",
    // the single-sheet forms of its request.
    if (familia == OsRevelia)
        return c == "N";
    if (c == "P" || c == "F")
        return familia == PedidoLigacao;
    return true;
}

bool emiteOSPermitido(int familia, const QString &codigo)
{
    const QString c = codigo.trimmed();
    // OsRevelia has to issue an order, so "N" is refused along with "C". The other families may
    // use those two, but not "O" or "F". A code kept while the family changes must therefore be
    // checked again.
    if (familia == OsRevelia)
        return c == "S" || c == "O" || c == "T" || c == "F";
    return c == "N" || c == "S" || c == "C" || c == "T";
}

// ---- the type's code ----

bool codigoReservado(qint64 codigo)
{
    return std::find(std::begin(kCodigosReservados), std::end(kCodigosReservados), codigo) !=
           std::end(kCodigosReservados);
}

QString nomeVistoria(const QString &nome)
{
    const QString t = nome.trimmed();
    if (t.left(8).toUpper() != "VISTORIA")
        return nome;
    // "Vistoria de ramal" becomes "VIST. de ramal". At most 50 characters after the word are kept,
    // so the result has no more than 56. Names that do not begin with the word come back as they
    // were.
    return "VIST. " + t.mid(8, 50).trimmed();
}

bool temAspas(const QString &texto) { return texto.contains('"') || texto.contains('\''); }

// ---- tipo_os ----

QVector<Secao> secoes(bool dadosAdicionais)
{
    // Codes 01 and 05 are left out because `TipoOS` holds them as the flags `materiais` and
    // `emBranco`; 00 means that nothing was chosen.
    static const QVector<Secao> todas{
        {"02", u("EXIBIR DADOS TÉCNICOS")},
        {"03", u("EXIBIR DADOS DA LIGAÇÃO")},
        {"04", "EXIBIR DADOS EXAME PREDIAL"},
        {"06", u("EXIBIR AFERIÇÃO HIDR. (MODO 1)")},
        {"07", u("EXIBIR REPOSIÇÃO DE PAVIMENTO")},
        {"08", u("EXIBIR ANÁLISE DE CONSUMO")},
        {"09", u("EXIBIR REVISÃO DE CONTA")},
        {"10", u("EXIBIR AFERIÇÃO HIDR. (MODO 2)")},
        {"11", "EXIBIR HORA EXEC/EXT TRANSF"},
        {"12", u("EXIBIR VISTORIA DE MEDIÇÃO - VELMIRANA")},
        {"13", "EXIBIR DADOS ADICIONAIS"},
        {"14", u("EXIBIR MENSAGEM DE DÉBITOS EM ABERTO")},
        {"15", u("PERSONALIZADO REGISTRO ÁREA")},
        {"16", u("PERSONALIZADO SERVIÇOS COMPLEMENTARES")},
        {"17", "PERSONALIZADO EQUIPAMENTOS UTILIZADOS"},
        {"18", "PERSONALIZADO MATERIAIS UTILIZADOS"},
        {"19", "PERSONALIZADO RAMAL DE LIG ESGOTO"},
        {"20", u("PERSONALIZADO LIGAÇÃO DE ÁGUA")},
        {"21", u("PERSONALIZADO RESERVATÓRIO/REGISTRO")},
        {"22", u("PERSONALIZADO DIÂMETRO DA REDE")},
        {"23", "PERSONALIZADO IMP.CANHOTO NA OS"},
        {"24", u("PERSONALIZADO ETIQUETA HIDRÔMETRO")},
        {"25", u("EXIBIR DÉBITOS DO CONTAS EM ABERTO NA OS")}};
    QVector<Secao> out;
    for (const Secao &s : todas)
        if (s.codigo != "13" || dadosAdicionais)
            out << s;
    return out;
}

// Padding to 42 lines the codes up in a fixed-width font. A longer label would not be cut, so the
// code is still the last two characters, which is where `codigoDaLinhaSecao` looks for it.
QString linhaSecao(const Secao &s) { return s.rotulo.leftJustified(42, ' ') + s.codigo; }

QString codigoDaLinhaSecao(const QString &linha) { return linha.right(2); }

QString montaTipoOS(const TipoOS &t)
{
    QStringList codigos;
    // The flag codes and "00" are dropped if they come in as sections, so that only the flags
    // below decide them, and a repeated section is written once.
    for (const QString &s : t.secoes)
        if (s != "01" && s != "05" && s != "00" && !codigos.contains(s))
            codigos << s;
    // The list runs in code order.
    std::sort(codigos.begin(), codigos.end());
    QString out = codigos.join(QString());
    // When 15 is the only section, both flags are dropped even if set; together with another
    // section, as in "0215", they are kept. The flag codes follow the sorted sections: 14 and 02
    // with `materiais` give "021401".
    if (out != "15") {
        if (t.materiais)
            out += "01";
        if (t.emBranco)
            out += "05";
    }
    // The column is never left empty; `leTipoOS` skips "00" and gives back no sections.
    return out.isEmpty() ? "00" : out;
}

// The flags are recognised at any position, and sections keep their stored order until
// `montaTipoOS` sorts them again.
TipoOS leTipoOS(const QString &tipoOS)
{
    TipoOS t;
    for (const QString &p : paresTipo(tipoOS)) {
        if (p == "01")
            t.materiais = true;
        else if (p == "05")
            t.emBranco = true;
        else if (p != "00")
            t.secoes << p;
    }
    return t;
}

// ---- altCad_permissao ----

QVector<ItemAltCad> itensAltCad(const ParametrosAltCad &p)
{
    struct Item {
        const char *codigo, *rotulo;
        bool oferecido;
    };
    // The code is what gets stored, so an item may move in this list but must keep its number; 90
    // already stands before 41, and 21 is not in use here. A setting that hides an item only
    // removes it from the choices: `leAltCad` still returns its code from a stored text.
    const Item itens[] = {
        {"01", "NOME", true},
        {"02", "END. IMÓVEL", true},
        {"03", "END. CORRESPONDÊNCIA", true},
        {"04", "OBS. CONTA", true},
        {"05", "ECONOMIAS", true},
        {"06", "VENCIMENTO", true},
        {"07", "TEL. RESIDÊNCIAL", true},
        {"08", "DOC. RG", true},
        {"09", "HIDRÔMETRO", true},
        {"10", "TIPO DE SERVIÇO", true},
        {"11", "TIPO DE COBRANÇA", true},
        {"12", "OBS. LEITURA", true},
        {"13", "SERVIÇO AUXILIAR", true},
        {"14", "NOME PROPR.", true},
        {"15", "DOC. CPF", true},
        {"16", "DOC. CNPJ", true},
        {"17", "CONVÊNIO", p.controle007 == "SIM"},
        {"18", "PRAZO CORTE", true},
        {"19", "TIPO ENTREGA CONTA", true},
        {"20", "INSCRIÇÃO CADASTRAL", p.controle006 == "SIM"},
        {"22", "TEL. CELULAR", true},
        {"23", "TEL. COMERCIAL", true},
        {"24", "E-MAIL", true},
        {"25", "TEL. RESIDÊNCIAL PROPR", true},
        {"26", "TEL. CELULAR PROPR", true},
        {"27", "TEL. COMERCIAL PROPR", true},
        {"28", "DOC. RG PROPR", true},
        {"29", "DOC. CPF PROPR", true},
        {"30", "DOC. CNPJ PROPR", true},
        {"31", "E-MAIL PROPR.", true},
        {"32", "CAD. DÉBITO AUTOMÁTICO", p.controle124 == "S"},
        {"33", "CONSUMO FIXO", p.controle129 == "S"},
        {"34", "ÁREA CONSTRUÍDA", true},
        {"35", "NOME MÃE", true},
        {"36", "NOME PAI", true},
        {"37", "NOME MÃE PROPR", true},
        {"38", "NOME PAI PROPR", true},
        {"39", "COBRAR TAXA DE RESÍDUO", p.tabelaLixo == 2},
        {"40", "DADOS RECADASTRAMENTO", p.controle152 == "S"},
        {"90", "DADOS ADICIONAIS", p.controle168.trimmed().toUpper() == "SIM"},
        {"41", "DATA EXPIRAÇÃO LIGAÇÃO", true},
    };
    QVector<ItemAltCad> out;
    for (const Item &i : itens)
        if (i.oferecido)
            out << ItemAltCad{i.codigo, u(i.rotulo)};
    return out;
}

QString linhaAltCad(const ItemAltCad &i) { return i.rotulo + " - " + i.codigo; }

// Relies on `linhaAltCad` ending each line with the code, as in "NOME - 01".
QString codigoDaLinhaAltCad(const QString &linha) { return linha.trimmed().right(2); }

QString montaAltCad(const QStringList &codigos)
{
    const QString t = codigos.join(QString());
    // An empty choice is written as one blank, which `paresTipo` trims away, so it reads back as
    // an empty list. Codes are joined in the order given, and repeated ones stay.
    return t.isEmpty() ? " " : t;
}

QStringList leAltCad(const QString &altCad) { return paresTipo(altCad); }

// ---- UsoObrigDocRequerido ----

bool documentosContatoPermitidos(int familia) { return familia >= 0 && familia <= 2; }

QString montaDocumentos(const Documentos &d, int familia)
{
    // E-mail and telephone are written as "N" outside families 0 to 2, even when marked. With CPF
    // and e-mail marked, family 3 gives "NSNNNN" and family 0 gives "NSNNSN".
    const bool contato = documentosContatoPermitidos(familia);
    return snTipo(d.requerimento) + snTipo(d.cpf) + snTipo(d.rg) + snTipo(d.cnpj) + snTipo(contato && d.email) +
           snTipo(contato && d.telefone);
}

// The positions follow the writer's order. No family is known here, so the two contact letters are
// taken as stored.
Documentos leDocumentos(const QString &t)
{
    Documentos d;
    d.requerimento = posicaoSTipo(t, 0);
    d.cpf = posicaoSTipo(t, 1);
    d.rg = posicaoSTipo(t, 2);
    d.cnpj = posicaoSTipo(t, 3);
    d.email = posicaoSTipo(t, 4);
    d.telefone = posicaoSTipo(t, 5);
    return d;
}

// ---- TempoExecucao ----

QString montaTempo(const TempoExecucao &t)
{
    // Zero or less loses its unit and becomes "D000", so zero hours read back as zero days.
    // Otherwise the number takes three digits: 5 days give "D005" and 1200 hours give "H999".
    if (t.quantidade <= 0)
        return "D000";
    return QString(t.horas ? "H" : "D") + QString::number(qMin(t.quantidade, 999)).rightJustified(3, '0');
}

TempoExecucao leTempo(const QString &texto)
{
    const QString t = texto.trimmed();
    TempoExecucao r;
    // Anything not starting with "H" counts as days, and a missing or unreadable number becomes 0,
    // so an empty text reads like "D000".
    r.horas = t.startsWith('H');
    r.quantidade = t.mid(1, 3).toInt();
    return r;
}

// ---- emite_vistoria ----

QString montaVistoria(const Vistoria &v)
{
    const int n = qBound(0, v.quantidade, 99);
    // The first charged inspection is held between 0 and the quantity, so a quantity of 3 charged
    // from the 5th on is written with 03 in both places. The result has five characters.
    return doisDigitosTipo(n) + snTipo(v.cancelaReq) + doisDigitosTipo(qMin(qMax(v.cobraAPartir, 0), n));
}

Vistoria leVistoria(const QString &texto)
{
    Vistoria v;
    // The text is not trimmed as a whole, because a blank lost at the start would shift the later
    // positions. Missing parts read as 0 or false.
    v.quantidade = texto.left(2).trimmed().toInt();
    v.cancelaReq = texto.mid(2, 1) == "S";
    v.cobraAPartir = texto.mid(3, 2).trimmed().toInt();
    return v;
}

bool vistoriaCobrada(const Vistoria &v, int n)
{
    // `n` counts from 1. With a quantity of 3 charged from 2 on, inspections 2 and 3 are charged;
    // a start of 0 charges none.
    return v.cobraAPartir > 0 && n >= v.cobraAPartir && n <= v.quantidade;
}

// ---- validacampos_coletor ----

QString montaValidaColetor(const ValidaColetor &v)
{
    // The order of the letters is the format: `leValidaColetor` reads them by position, so a new
    // field can only go at the end.
    return snTipo(v.hidrometroNovo) + snTipo(v.leituraNova) + snTipo(v.leituraAntiga) + snTipo(v.veiculos) + snTipo(v.dadosTecnicos);
}

ValidaColetor leValidaColetor(const QString &t)
{
    ValidaColetor v;
    v.hidrometroNovo = posicaoSTipo(t, 0);
    v.leituraNova = posicaoSTipo(t, 1);
    v.leituraAntiga = posicaoSTipo(t, 2);
    v.veiculos = posicaoSTipo(t, 3);
    v.dadosTecnicos = posicaoSTipo(t, 4);
    return v;
}

bool validaColetorEmUso(const QString &controle138)
{
    const QString c = controle138.trimmed().toUpper();
    return c == "SIM-OS" || c == "SIM-TODOS";
}

// ---- responsavelExec ----

QString montaResponsaveis(const QStringList &nomes)
{
    QString out;
    // Writes 120 characters whatever the list holds, because the reader finds the names at offsets
    // 0, 30, 60 and 90. Longer names are cut to 30, and those after the fourth are left out.
    for (int i = 0; i < 4; ++i)
        out += (i < nomes.size() ? nomes[i].trimmed().left(30) : QString()).leftJustified(30, ' ');
    return out;
}

QStringList leResponsaveis(const QString &texto)
{
    QStringList out;
    // Gives four entries in every case, empty for unused slots. Blanks are trimmed only after
    // slicing, and a text whose trailing blanks were lost still reads correctly.
    for (int i = 0; i < 4; ++i)
        out << texto.mid(i * 30, 30).trimmed();
    return out;
}

// ---- a new type and empty fields ----

QString termoPadrao()
{
    return u("Senhor Diretor.") + "\r\n\r\n" +
           u("O Requerente abaixo requer o serviço indicado, declarando estar de acordo com o Regulamento da "
             "Empresa.");
}

QString termoPedidoLigacao()
{
    return u("Inst. Hidrômetro: O Requerente abaixo, ciente do que estabelece o regulamento da Empresa, "
             "propõe-se a oferecer o hidrômetro necessário para completar a ligação acima pedida e cedê-la a "
             "este serviço.");
}

QVector<Coluna> colunasOSNovo()
{
    // Packed columns with a writer go through it where they hold more than a plain code, which
    // keeps their widths right. The five letters of "validacampos_coletor" match the five
    // positions read by `leValidaColetor`.
    return {{"Tipo_OS", "00"},
            {"responsavelExec", montaResponsaveis({kResponsavelPadrao})},
            {"emite_os_autorizacao_supervisor", "N"},
            {"Altera_Economia_BaixaOS", "N"},
            {"cabec_os", kCabecalhoNovo},
            {"mensagem_os", " "},
            {"ObsCanhotoReq", " "},
            {"origem_os", 1},
            {"origem_os_sub", 0},
            {"ExibeComunicado", "N"},
            {"TituloComunicado", ""},
            {"TextoComunicado", ""},
            {"emite_vistoria", montaVistoria({})},
            {"cod_servicoVistoria", 0},
            {"Bloqueia_NovaVistoria", "N"},
            {"Libera_NovaVistoria", "N"},
            {"IndefereReq_AoIndeferirOS", "N"},
            {"Resposta_Vistoria", "N"},
            {"Resposta_Vistoria_ObsReq", "N"},
            {"supervisionar", "N"},
            {"cod_supervisor_os", 0},
            {"validacampos_coletor", "NNNNN"},
            {"origem_os_vist", 1}};
}

QVariant valorOuVazio(const QString &coluna, const QVariant &valor)
{
    static const QVector<Coluna> vazios{
        {"cabec_os", kCabecalhoVazio}, {"origem_os", 1},          {"origem_os_sub", 0},
        {"TempoExecucao", "D000"},     {"GrupoReq", 0},           {"cod_servicoCC", 0},
        {"cod_servicoVistoria", 0},    {"cod_supervisor_os", 0},  {"Tipo_OS", "00"},
        {"AltCad_Permissao", " "},     {"mensagem_os", " "},      {"ObsCanhotoReq", " "},
        {"Link_DescrReq", " "},        {"Link_ObsReq", " "}};
    // A number 0 is not blank, since its text is "0", and is returned unchanged.
    const bool vazio = valor.isNull() || valor.toString().trimmed().isEmpty();
    if (!vazio)
        return valor;
    // Column names are compared without regard to case. A blank value in a column outside the list
    // comes back as it was, NULL included.
    for (const Coluna &c : vazios)
        if (c.coluna.compare(coluna, Qt::CaseInsensitive) == 0)
            return c.valor;
    return valor;
}

} // namespace rq::tiporeq
