/*
 * Turns the values of a registration change into the compact texts stored in Requerimento_AltCad
 * and writes those rows. The encoders mostly join fields without separators, so widths, padding
 * and order are the format itself: changing one here makes rows already stored read differently.
 * They touch no database; the caller collects their results and passes them, with the item code,
 * to one of the two writers, inside its own transaction. Both writers put the new value through
 * ValorGravado and store the previous one as given.
 */
#include "requests/registration/altcad.h"
#include "platform/db/lote.h"

#include "common/digitos.h"
#include "common/enderecos.h"
#include "common/entradas_adicionais.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/misc/gravacao.h"

#include <QDate>

namespace rq::altcad {

namespace {

// Places the text's characters from the right into the "@" of the mask,
// blanks where the text runs out.
QString arrobaAltCad(const QString &texto, const QString &mascara)
{
    // Filling from the right keeps the last digits in place: "01022024" in "@@/@@/@@@@" gives
    // "01/02/2024", and "1022024" gives " 1/02/2024". Characters beyond the number of "@" are
    // dropped from the left.
    QString out = mascara;
    qsizetype j = texto.size() - 1;
    for (qsizetype i = mascara.size() - 1; i >= 0; --i)
        if (mascara[i] == '@')
            out[i] = j >= 0 ? texto[j--] : QChar(' ');
    return out;
}

// A numeric text with zeros on the left; a text that is no number stays.
QString zerosTextoAltCad(const QString &texto, int largura)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    // An empty text is no number either, so it becomes all zeros: width 5 gives "00000". Nothing
    // is cut, so a longer text widens the field.
    return ok ? zeros(v, largura) : texto.trimmed().rightJustified(largura, '0');
}

} // namespace

const QVector<Item> &Catalogo()
{
    // Built once and kept for the whole run, which is why ItemDe can hand out pointers into it.
    // The codes are stored in the change rows, so an item must not be renumbered.
    static const QVector<Item> itens = {
        {1, "USUÁRIO: ", "ChkAlt_Nome"},
        {2, "END. DO IMÓVEL: ", "ChkAlt_EndImo"},
        {3, "END. DA CORRESP.: ", "ChkAlt_EndCorr"},
        {4, "OBS. CONTA: ", "ChkAlt_ObsConta"},
        {5, "ECONOMIA: DOM. ", "ChkAlt_Economias"},
        {6, "VENC.: DIA ", "ChkAlt_Vencimento"},
        {7, "TELEFONE RESIDÊNCIAL: ", "ChkAlt_Telefone"},
        {8, "RG: ", "ChkAlt_Doc_RG"},
        {9, "HIDR.: ", "ChkAlt_Hidrometro"},
        {10, "SERVIÇO: ", "ChkAlt_Servico"},
        {11, "TIPO COBRANÇA: ", "ChkAlt_TipoCobranca"},
        {12, "OBS. LEITURA: ", "ChkAlt_ObsLeitura"},
        {13, "SERVIÇO ADICIONAL: ", "ChkAlt_ServicoAux"},
        {14, "PROPRIETÁRIO: ", "ChkAlt_Nome_Proprietario"},
        {15, "CPF: ", "ChkAlt_Doc_CIC"},
        {16, "CNPJ: ", "ChkAlt_Doc_CNPJ"},
        {17, "CONVÊNIO: ", "ChkAlt_Convenio"},
        {18, "PRAZO CORTE: ", "ChkAlt_PrazoCorte"},
        {19, "ENTREGA DA CONTA: ", "ChkAlt_TipoEntregaConta"},
        {20, "INSCRIÇÃO: ", "ChkAlt_InscricaoCad"},
        {21, "END. DA CORRESP.: ", "ChkAlt_EndCorr"},
        {22, "TELEFONE CELULAR: ", "ChkAlt_Telefone_Celular"},
        {23, "TELEFONE COMERCIAL: ", "ChkAlt_Telefone_Comercial"},
        {24, "E-MAIL: ", "ChkAlt_Email"},
        {25, "TELEFONE RESIDÊNCIAL (PROPRIETÁRIO): ", "ChkAlt_Telefone_prop"},
        {26, "TELEFONE CELULAR (PROPRIETÁRIO): ", "ChkAlt_Telefone_Celular_prop"},
        {27, "TELEFONE COMERCIAL (PROPRIETÁRIO): ", "ChkAlt_Telefone_Comercial_prop"},
        {28, "RG (PROPRIETÁRIO): ", "ChkAlt_Doc_RG_prop"},
        {29, "CPF (PROPRIETÁRIO): ", "ChkAlt_Doc_CIC_prop"},
        {30, "CNPJ (PROPRIETÁRIO): ", "ChkAlt_Doc_CNPJ_prop"},
        {31, "E-MAIL (PROPRIETÁRIO): ", "ChkAlt_Email_prop"},
        {32, "CADASTRO DCO: ", "ChkAlt_DCO"},
        {33, "CONSUMO FIXO: ", "ChkConsumoFixo"},
        {34, "ÁREA CONSTRUÍDA: ", "ChkAlt_AreaConstruida"},
        {35, "NOME MÃE: ", "chkNomeMae"},
        {36, "NOME PAI: ", "chkNomePai"},
        {37, "NOME MÃE PROPRIETÁRIO: ", "chkNomeMaeProp"},
        {38, "NOME PAI PROPRIETÁRIO: ", "chkNomePaiProp"},
        {39, "COBRAR TAXA DE RESÍDIO: ", "ChkCobrarResiduo"},
        {40, "RECADASTRAMENTO: ", ""},
        {41, "DATA EXPIRAÇÃO LIGAÇÃO: ", "ChkAlt_Ligacao"},
        {90, "DADOS ADICIONAIS (", ""},
    };
    return itens;
}

const Item *ItemDe(int codigo)
{
    for (const Item &i : Catalogo())
        if (i.codigo == codigo)
            return &i;
    return nullptr;
}

QString Codigo(int codigo) { return zeros(codigo, 2); }

QVector<int> CodigosPermissao(const QString &lista)
{
    const QString t = lista.trimmed();
    QVector<int> out;
    // The step is two even when a piece is dropped, so a bad piece does not shift the ones after
    // it: "019903" gives 1 and 3, since 99 is not in the catalogue.
    for (qsizetype i = 0; i + 1 < t.size(); i += 2) {
        const QString par = t.mid(i, 2);
        if (!soDigitos(par))
            continue;
        const int cod = par.toInt();
        if (ItemDe(cod))
            out << cod;
    }
    return out;
}

QString ValorGravado(const QString &novo)
{
    const QString t = novo.trimmed();
    return t.isEmpty() ? QString(" ") : t;
}

QString Endereco(const QString &linhaRua, const QString &numero, const QString &complemento)
{
    const std::optional<qint64> cod = CodigoTextoLogradouro(linhaRua.trimmed());
    // Without a readable street code the text begins with the house number. Street 12, number
    // "345" and complement "AP 2" give "0012345AP 2".
    return (cod ? zeros(*cod, 4) : QString()) + numero.trimmed() + complemento.trimmed().left(kLarguraComplemento);
}

QString Economias(const QStringList &campos)
{
    QString out;
    // Fields are not padded here, so each must arrive with its three digits; a shorter one would
    // shift all that follow.
    for (const QString &c : campos)
        out += c.trimmed();
    return out;
}

QString Vencimento(const QString &dia, const QString &referencia)
{
    const QString r = referencia.trimmed();
    // Any other text, an empty one included, counts as the same month: day "10" gives "100", and
    // with the previous month "10-".
    const QString marca = r == u("MÊS ANTERIOR") ? "-" : r == u("MÊS POSTERIOR") ? "+" : "0";
    return dia.trimmed() + marca;
}

QString Hidrometro(const QString &numero, const QString &diametro)
{
    // Without a number the diameter is dropped as well, and the blanks keep the usual width of 15
    // + 6.
    if (numero.trimmed().isEmpty())
        return QString(21, ' ');
    return numero.trimmed().leftJustified(15) + diametro.trimmed().leftJustified(6);
}

QString HidrometroAnterior(const QString &numeroAtual, const QString &diametroMostrado)
{
    // Unlike the new value, the diameter is not padded and a missing number has no special case,
    // so the two texts can differ in length for the same meter.
    return numeroAtual.trimmed().leftJustified(15) + diametroMostrado.trimmed();
}

QString Servico(const QString &texto)
{
    const QString t = texto.trimmed();
    return t == u("ÁGUA") ? "1" : t == u("ÁGUA E ESGOTO") ? "2" : "3";
}

// The cut comes before the trim: "1 - X" gives "1", while a leading blank would use up one of the
// two characters.
QString TipoCobranca(const QString &texto) { return texto.left(2).trimmed(); }

QString ServicosAux(const QStringList &linhasSelecionadas)
{
    QString out;
    // The line itself is not trimmed first, so the code must fill its very last five characters: a
    // line ending in "01203" gives service 012, index 03.
    for (const QString &l : linhasSelecionadas)
        out += l.right(5).trimmed();
    return out;
}

QString Cpf(const QString &texto) { return diversos::CpfPontuado(texto); }

QString Convenios(const QStringList &linhas) { return GuardaConvenios(linhas); }

// The digits are taken out first, so separators typed by the clerk do no harm and the mask sets
// its own.
QString PrazoCorte(const QString &texto) { return arrobaAltCad(Somente_Numeros(texto), "@@/@@/@@@@"); }

QString PrazosCorte(const QVector<QStringList> &linhas)
{
    QString out;
    const qsizetype n = std::min<qsizetype>(linhas.size(), 1000);
    for (qsizetype i = 0; i < n; ++i) {
        const QStringList &l = linhas[i];
        // An empty connection ends the list here, whereas Inscricoes skips an empty row and goes
        // on.
        if (l.value(0).trimmed().isEmpty())
            break;
        // A blank term becomes eight zeros so that each bill keeps its 14 characters: month
        // "202401" with "15/02/2024" gives "20240115022024".
        const QString prazo = Somente_Numeros(l.value(4));
        out += l.value(1).trimmed() + (prazo.isEmpty() ? QString("00000000") : prazo);
    }
    return out;
}

QString TipoEntregaConta(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t == u("Retida (em outra rota)"))
        return "1";
    if (t == "via Correio")
        return "2";
    if (t == "via Internet")
        return "3";
    return "0";
}

QString Inscricoes(const QVector<QStringList> &linhas, int tabelaLixo)
{
    QString out;
    // The limit counts rows looked at, so skipped ones use it up too.
    const qsizetype n = std::min<qsizetype>(linhas.size(), 1000);
    for (qsizetype i = 0; i < n; ++i) {
        const QStringList &l = linhas[i];
        const QString seq = l.value(0).trimmed();
        if (seq.isEmpty() || seq == "999999")
            continue;
        const QString categoria = l.value(2).left(1);
        const QString area = l.value(3).trimmed();
        // Inscription and category have fixed places, but the area is as long as its text, so the
        // "#" is needed to mark the end. Inscription "123", category "R" and no area give "123",
        // 17 blanks and "R0,00#".
        out += l.value(1).trimmed().leftJustified(20) + (categoria.isEmpty() ? QString(" ") : categoria) +
               (area.isEmpty() ? QString("0,00") : area);
        if (tabelaLixo == 7)
            for (int c = 4; c <= 9; ++c)
                out += l.value(c).trimmed();
        out += "#";
    }
    return out;
}

QString DcoCadastro(const QString &linhaBanco, const QString &conta, const QString &dv)
{
    // In a bank line such as "001 - 1234" the agency starts at index 6, giving "0011234" before
    // the account. Account and digit are not padded.
    return zerosTextoAltCad(linhaBanco.left(3), 3) + zerosTextoAltCad(linhaBanco.mid(6, 4), 4) + conta.trimmed() +
           dv.trimmed();
}

QString DcoCancelamento(const QString &motivo) { return "CANCELAMENTO DCO - " + motivo; }

QString DcoAnterior(qint64 codBanco, qint64 codAgencia, const QString &conta)
{
    return zeros(codBanco, 3) + zeros(codAgencia, 4) + conta.trimmed();
}

QString ConsumoFixo(const QStringList &dados)
{
    // Indexes 0, 3 and 5 are padded here to 5, 5 and 2; the others must arrive in full width for
    // the total to hold. A missing index reads as empty.
    return zerosTextoAltCad(dados.value(0), 5) + dados.value(1).trimmed() + dados.value(2).trimmed() +
           zerosTextoAltCad(dados.value(3), 5) + dados.value(4).trimmed() + zerosTextoAltCad(dados.value(5), 2) + "S";
}

// The decimal comma whatever the workstation's locale: the row is read back
// by the transfer and the printing.
QString AreaConstruidaAnterior(db::Dinheiro area) { return area.texto(2).replace('.', ','); }

QString Ligacao(const QString &tipoLigacao, const QString &letraAtual, const QString &dataNova,
                const QString &dataAtual)
{
    const QString tipo = tipoLigacao.trimmed();
    QString out;
    // Only first letters are compared, while the dates below are compared as text, so "1/2/2024"
    // counts as different from "01/02/2024".
    if (tipo.left(1) != letraAtual.trimmed().left(1))
        out = tipo;
    if (dataNova.trimmed() != dataAtual.trimmed())
        out += " " + dataNova.trimmed();
    // Removes the blank put before the date when the kind did not change. A new kind and date give
    // "TEMPORARIA 31/12/2024", a new date alone "31/12/2024", and no change an empty text.
    return out.trimmed();
}

QString LigacaoAnterior(const QString &letraAtual, const QDateTime &terminoAtual)
{
    return letraAtual.trimmed() + " " + (terminoAtual.isValid() ? terminoAtual.toString("dd/MM/yyyy") : QString());
}

QString Recadastro(const QVector<CampoRecad> &campos)
{
    QString out;
    for (const CampoRecad &c : campos) {
        // A field without name or value makes no group at all, while an empty text is kept as one
        // blank so the group still has its four parts: "12|PISO|3| | - ".
        if (c.campo.trimmed().isEmpty() || c.valor.trimmed().isEmpty())
            continue;
        const QString texto = c.texto.trimmed();
        out += c.campo.trimmed() + "|" + c.titulo.trimmed() + "|" + c.valor.trimmed() + "|" +
               (texto.isEmpty() ? QString(" ") : texto) + "| - ";
    }
    return out;
}

QString DadosAdicionais(const QVector<DadoAdicional> &linhas)
{
    QString out;
    for (const DadoAdicional &d : linhas) {
        if (!d.marcado)
            continue;
        QString novo = d.novo.trimmed(), anterior = d.anterior.trimmed();
        // Only yes/no rows are translated: the ticked glyph becomes "SIM" and anything else, an
        // empty cell included, "NÃO". A newly ticked field OBRA gives "{OBRA#SIM$NÃO}".
        if (d.tipoDado.trimmed() == u("SIM/NÃO")) {
            novo = novo == kMarcado ? "SIM" : u("NÃO");
            anterior = anterior == kMarcado ? "SIM" : u("NÃO");
        }
        out += "{" + d.campo.trimmed() + "#" + novo + "$" + anterior + "}";
    }
    return out;
}

bool Atualiza_Requerimento_AltCad(db::Connection &c, qint32 numRequerimento, const QString &dataRef, int codigo,
                                  const QString &novo, const QString &anterior)
{
    const QString tabela = TabelaRequerimento(c, "Requerimento_AltCad");
    const QString ref = dataRef.trimmed();
    // The search goes by request and item code, not by value, so a row with the very same text
    // also makes this return false. Nothing is undone here; that is up to the caller, who holds
    // the transaction.
    if (c.scalar("SELECT 1 FROM " + tabela + " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                 "Tipo_AltCad = ?",
                 {numRequerimento, ref, codigo})
            .isValid())
        return false;
    c.exec("INSERT INTO " + tabela +
               " (num_requerimento, data_ref_requerimento, Tipo_AltCad, alteracao, Inf_anterior) VALUES (?, ?, ?, ?, ?)",
           {numRequerimento, ref, codigo, ValorGravado(novo), anterior});
    return true;
}

void InsereLinhasAltCad(db::Connection &c, qint32 numRequerimento, const QString &dataRef,
                        const QVector<LinhaAltCad> &linhas)
{
    const QString ref = dataRef.trimmed();
    QVector<db::Binds> valores;
    // No search for existing rows is made, so the codes must be distinct and the old rows gone.
    // The order of the values must match the column list below.
    for (const LinhaAltCad &l : linhas)
        valores.push_back({numRequerimento, ref, l.codigo, ValorGravado(l.novo), l.anterior});
    db::insertRows(c, TabelaRequerimento(c, "Requerimento_AltCad"),
                   "num_requerimento, data_ref_requerimento, Tipo_AltCad, alteracao, Inf_anterior", "(?, ?, ?, ?, ?)",
                   valores);
}

} // namespace rq::altcad
