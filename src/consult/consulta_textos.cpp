/*
 * Turns coded values into the readable texts of the consultation. Many functions map one value to
 * one text; the longer path starts at LeItensAltCad, which reads a request's registry changes, and
 * goes on to LinhasAltCadastral, which picks a formatter by item type and cuts the stored text by
 * position or by delimiter. Auxiliary services need Enche_List first: ServicosAuxDoCodigo returns
 * positions in that list, and servicosC slices the lines LinhaServicoAux built, so list, positions
 * and column widths must stay in step. Several formatters show a malformed rest as it was stored.
 */
#include "consult/consulta_textos.h"

#include "common/camposfixos.h"
#include "common/convenio.h"
#include "common/digitos.h"
#include "common/regras.h"

#include <QDate>
#include <QMap>

namespace rq::consulta {

namespace {

// Positions count from 1 here, unlike those of QString::mid, which other formatters below use
// directly.
QString pedacoC(const QString &t, int de, int tamanho) { return fixo::Pedaco(t, de, tamanho); }

// "Tipo nome" of a street; empty when the register lacks it.
QString ruaC(db::Connection &contas, qint64 codigo)
{
    const db::Rows r = contas.query("SELECT Tipo, nome_logradouro FROM Logradouro WHERE cod_logradouro = ?", {codigo});
    if (r.isEmpty())
        return QString();
    return r.front().text("Tipo").trimmed() + " " + r.front().text("nome_logradouro").trimmed();
}

// The value holds the street code in positions 1 to 4, the number in 5 to 9 and the complement in
// 10 to 19. A code that is not positive or not in the register gives an empty text, which
// LinhasAltCadastral leaves out.
QString enderecoC(db::Connection &contas, const QString &rotulo, const QString &v)
{
    const qint64 rua = fixo::ValorNumerico(pedacoC(v, 1, 4));
    if (rua <= 0)
        return QString();
    const QString nome = ruaC(contas, rua);
    if (nome.isEmpty())
        return QString();
    return rotulo + nome + ", " + zeros(fixo::ValorNumerico(pedacoC(v, 5, 5)), 5) + " " + pedacoC(v, 10, 10).trimmed();
}

// Each entry ends in '#', with the agreement's code in the three characters before it:
// "12345678001#" shows "12345678" and the name of agreement "001".
QString convenioC(const QString &v)
{
    QStringList partes;
    // Measured on the trimmed text, so blanks after the last '#' do not count as another entry.
    const int fim = v.trimmed().size();
    for (int p = 0; p < fim;) {
        const int marca = v.indexOf('#', p);
        // A tail without its mark is added as stored and ends the list.
        if (marca < 0) {
            partes << v.mid(p);
            break;
        }
        const QString entrada = v.mid(p, marca - p + 1);
        partes << entrada.left(8) + " " + Busca_NomeConvenio(v.mid(marca - 3, 3)).trimmed();
        p = marca + 1;
    }
    return QString::fromUtf8("CONVÊNIO: ") + partes.join(", ");
}

QStringList prazoC(const QString &v, bool porGuia)
{
    if (!porGuia)
        return {"PRAZO DE CORTE: " + v.trimmed()};
    QStringList out{"PRAZO DE CORTE POR GUIAS:", " ", QString::fromUtf8("Mês referência - Prazo de corte")};
    const QString t = v.trimmed();
    const QString branco(9, ' ');
    int p = 0;
    // Entries are 14 characters, yyyymm and then ddmmyyyy: "20240315042024" shows "03/2024" and
    // "15/04/2024". A day of "00" shows "SEM PRAZO".
    for (; p + 14 <= t.size(); p += 14) {
        const QString e = t.mid(p, 14);
        const QString prazo = e.mid(6, 8);
        const QString texto = fixo::ValorNumerico(prazo.left(2)) > 0
                                  ? prazo.left(2) + "/" + prazo.mid(2, 2) + "/" + prazo.mid(4, 4)
                                  : QStringLiteral("SEM PRAZO");
        out << branco + e.mid(4, 2) + "/" + e.left(4) + branco + texto;
    }
    // Fewer than 14 characters left over are shown as they are, not lost.
    if (p < t.size())
        out << t.mid(p);
    return out;
}

QString inscricoesC(const QString &v)
{
    QStringList partes;
    const int fim = v.trimmed().size();
    for (int p = 0; p < fim;) {
        const int marca = v.indexOf('#', p);
        // One missing mark gives up the split: the entries gathered so far are dropped and the
        // whole value is shown instead.
        if (marca < 0)
            return QString::fromUtf8("INSCRIÇÃO CADASTRAL: INSC: ") + v;
        const QString e = v.mid(p, marca - p);
        // Within an entry the first 20 characters are the registration, the next one the category
        // and the rest the area, whatever its length.
        partes << "INSC: " + e.left(20).trimmed() + " CAT: " + e.mid(20, 1) + QString::fromUtf8(" ÁREA: ") + e.mid(21);
        p = marca + 1;
    }
    return QString::fromUtf8("INSCRIÇÃO CADASTRAL: ") + partes.join(" - ");
}

// Each group has the form {name#value$}: "{cor#azul$}" gives "DADOS ADICIONAIS (COR): azul". An
// empty value gives no lines.
QStringList adicionaisC(const QString &v)
{
    QStringList out;
    const QString t = v.trimmed();
    int p = 0;
    while (p < t.size()) {
        const int fecha = t.indexOf('}', p);
        const QString grupo = fecha < 0 ? QString() : t.mid(p, fecha - p + 1).mid(1).chopped(1);
        const int cerquilha = grupo.indexOf('#'), cifrao = grupo.indexOf('$');
        // `cifrao < cerquilha` also catches a missing '$', whose index is -1. From the first
        // malformed group on, the rest is shown as stored and the loop ends.
        if (fecha < 0 || cerquilha < 0 || cifrao < cerquilha) {
            out << t.mid(p);
            break;
        }
        out << "DADOS ADICIONAIS (" + grupo.left(cerquilha).trimmed().toUpper() +
                   "): " + grupo.mid(cerquilha + 1, cifrao - cerquilha - 1).trimmed();
        p = fecha + 1;
    }
    return out;
}

QString servicosC(const ItemAltCad &item, const QVector<ServicoAux> &servicos)
{
    QString out = QString::fromUtf8("SERVIÇO ADICIONAL: ");
    // A null change leaves the label alone.
    if (item.alteracaoNula)
        return out;
    QStringList nomes;
    for (int i : ServicosAuxDoCodigo(servicos, item.alteracao)) {
        const QString &l = servicos.at(i).linha;
        // Slices the line built by LinhaServicoAux: the name, then from index 22 the amount and
        // the id, stopping before the service code. A change of widths there must be matched here.
        nomes << l.left(20).trimmed() + " - " + l.mid(22, 20);
    }
    return out + nomes.join(", ");
}

// Bank in the first 3 characters, agency in the next 4, one character skipped, then the account
// with its check digit last: "0011234 567890" shows bank 001, agency 1234, account 56789-0. With 7
// characters or fewer the account is left out.
QString debitoC(const QString &v)
{
    QString out = QString::fromUtf8("CADASTRO DCO - BANCO: ") + v.left(3) + QString::fromUtf8(" AGÊNCIA: ") + v.mid(3, 4);
    if (v.size() > 7)
        out += " CONTA CORRENTE: " + v.mid(8, v.size() - 9) + "-" + v.right(1);
    return out;
}

} // namespace

// Builds fixed columns: name at 0, amount at 23, id at 39 and code at 51, as long as the amount
// fits in 9 characters. The name is cut to 20 so that it cannot push the others.
QString LinhaServicoAux(const QString &nome, db::Dinheiro vlFixo, int indice, int codigo)
{
    return nome.left(20).trimmed().leftJustified(20, ' ') + " - " +
           FormataNumero(vlFixo, 2, true).rightJustified(9, ' ') + " - Id: " + zeros(indice, 2) + QString(10, ' ') +
           zeros(codigo, 3);
}

QVector<ServicoAux> Enche_List(db::Connection &contas, int nivelIntegSist)
{
    QVector<ServicoAux> out;
    // Below level 1 the database is not queried and the list stays empty, so no service code will
    // match.
    if (nivelIntegSist < 1)
        return out;
    for (const db::Row &r : contas.query("SELECT a.cod_servico, a.indice_servico, s.nome_servico, s.vl_fixo FROM "
                                         "Servico_aux a INNER JOIN Servico s ON a.cod_servico = s.cod_servico "
                                         "ORDER BY a.cod_servico NULLS FIRST, a.indice_servico NULLS FIRST")) {
        const int codigo = int(r.integer("cod_servico")), indice = int(r.integer("indice_servico"));
        out.append({codigo, indice,
                    LinhaServicoAux(r.text("nome_servico"), db::Dinheiro::deVariant(r.value("vl_fixo")), indice, codigo)});
    }
    return out;
}

// Codes come in groups of five digits, three for the service and two for its index: "0120103402"
// looks for 12/1 and 34/2. The result holds positions in `lista`, in the order of the codes, and a
// repeated code repeats its position.
QVector<int> ServicosAuxDoCodigo(const QVector<ServicoAux> &lista, const QString &codigos)
{
    QVector<int> out;
    const QString t = codigos.trimmed();
    for (int p = 0; p < t.size(); p += 5) {
        const QString c = t.mid(p, 5);
        // A short or non-numeric group is skipped, but the step stays five, so the groups after it
        // are still read at their places.
        if (c.size() < 5 || !soDigitos(c))
            continue;
        const int codigo = c.left(3).toInt(), indice = c.mid(3, 2).toInt();
        for (int i = 0; i < lista.size(); ++i)
            if (lista.at(i).codigo == codigo && lista.at(i).indice == indice) {
                // The first match wins; a code not in the list adds nothing.
                out << i;
                break;
            }
    }
    return out;
}

// Reads five groups of `largura` characters, a three-digit count and then the rest. With width 6,
// "001010000000002020" gives "A: 001-010, C: 002-020"; the second group counts "000" and is left
// out.
QString TextoEconomias(const QString &economias, int largura)
{
    static const char *const rotulos[] = {"A", "B", "C", "D", "O"};
    QString out;
    for (int i = 0; i < 5; ++i) {
        const QString g = economias.mid(i * largura, largura);
        const QString conta = g.left(3);
        if (conta.size() < 3 || conta == "000")
            continue;
        out = out.trimmed() + (i == 0 ? "" : ", ") + rotulos[i] + ": " + conta + "-" + g.mid(3);
    }
    out = out.trimmed();
    // When the first group is skipped, the next one brings its separator along, and that leading
    // comma is removed here.
    if (out.startsWith(','))
        out = out.mid(1).trimmed();
    return out;
}

// Sector 1, block 23, sub-block "A", lot 4 and no sub-lot give "01.023.A  .004.   ": the sub-parts
// are padded to three so the length holds. A sector of zero or less means no lot.
QString TextoLoteCadastral(int setor, int quadra, const QString &subQuadra, int lote, const QString &subLote)
{
    if (setor <= 0)
        return QString();
    return zeros(setor, 2) + "." + zeros(quadra, 3) + "." + subQuadra.trimmed().leftJustified(3, ' ') + "." +
           zeros(lote, 3) + "." + subLote.trimmed().leftJustified(3, ' ');
}

QString TextoCondominio(int condominio)
{
    switch (condominio) {
    case 0:
        return QString::fromUtf8("NÃO");
    case 1:
        return "MESTRE (FAT. MESTRE)";
    case 2:
        return "MESTRE (FAT. DEPEND)";
    case 3:
        return "DEPENDENTE";
    // Every value outside 0 to 3 lands here, negative ones included.
    default:
        return QString::fromUtf8("MESTRE (CONFIGURAÇÃO 3)");
    }
}

QString TextoEntregaConta(int tipo)
{
    switch (tipo) {
    case 0:
        return QString::fromUtf8("Normal (na própria rota)");
    case 1:
        return "Retida (em outra rota)";
    case 2:
        return "via Correio";
    case 3:
        return "via Internet";
    default:
        return QString();
    }
}

// The first two characters are the day and the last one the month mark: "05-" gives "05 - Mês
// Anterior". Another last character leaves the day without a suffix.
QString TextoVencimentoPedido(const QString &vencimento)
{
    if (vencimento.trimmed().isEmpty())
        return QString();
    const QString fim = vencimento.right(1);
    QString sufixo;
    if (fim == "-")
        sufixo = QString::fromUtf8(" - Mês Anterior");
    else if (fim == "0")
        sufixo = QString::fromUtf8(" - Mês Corrente");
    else if (fim == "+")
        sufixo = QString::fromUtf8(" - Mês Posterior");
    return vencimento.left(2) + sufixo;
}

QString TextoLadoRede(const QString &lado)
{
    const QString l = lado.trimmed();
    return l == "P" ? "LADO PAR" : l == "I" ? "LADO IMPAR" : "DESCONHECIDO";
}

QString TextoLadoRamal(const QString &lado)
{
    const QString l = lado.trimmed();
    return l == "E" ? "ESQUERDO" : l == "D" ? "DIREITO" : l == "M" ? "MEIO" : "DESCONHECIDO";
}

// Unlike TextoLadoRamal it has no middle: "M" reads "DESCONHECIDO" here.
QString TextoRefRamal(const QString &ref)
{
    const QString l = ref.trimmed();
    return l == "E" ? "ESQUERDO" : l == "D" ? "DIREITO" : "DESCONHECIDO";
}

QString TextoPavimentacao(int rede, int ramal)
{
    auto nome = [](int v) -> QString { return v == 1 ? "ASFALTO" : v == 2 ? "BLOQUETE" : v == 3 ? "TERRA" : "-"; };
    return "REDE: " + nome(rede) + ", RAMAL: " + nome(ramal);
}

// Codes other than 1 and 2 show a dash: network 1 and branch 0 give "REDE: BOM, RAMAL: -".
QString TextoConservacao(int rede, int ramal)
{
    auto nome = [](int v) -> QString { return v == 1 ? "BOM" : v == 2 ? "RUIM" : "-"; };
    return "REDE: " + nome(rede) + ", RAMAL: " + nome(ramal);
}

QString TextoMedida(db::Dinheiro valor, const QString &unidade)
{
    // Zero and negative measures give an empty text instead of "0,00" with a unit.
    if (valor <= db::Dinheiro())
        return QString();
    return FormataNumero(valor, 2, true) + " " + unidade;
}

// The order by type fixes the order of the lines shown later. Whether the change was null is kept
// beside its text, since servicosC treats that case apart.
QVector<ItemAltCad> LeItensAltCad(db::Connection &req, qint32 num, const QString &dataRef)
{
    QVector<ItemAltCad> out;
    for (const db::Row &r : req.query("SELECT Tipo_AltCad, alteracao, Inf_anterior FROM " +
                                          TabelaRequerimento(req, "Requerimento_AltCad") +
                                          " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                          "ORDER BY Tipo_AltCad",
                                      {num, dataRef.trimmed()}))
        out.append({int(r.integer("Tipo_AltCad")), r.text("alteracao"), r.isNull("alteracao"), r.text("Inf_anterior")});
    return out;
}

// `servicos` must be the list from Enche_List, as item type 13 is resolved through it. An item may
// give one line, several or none; a type that neither the tables nor the switch knows gives none.
QStringList LinhasAltCadastral(db::Connection &contas, const QVector<ItemAltCad> &itens,
                               const QVector<ServicoAux> &servicos, bool prazoPorGuia)
{
    // These types show a label and the trimmed value; those of the next table keep the value's
    // blanks as stored. The two tables and the switch share no type, so the order of the tests
    // does not change the result.
    static const QMap<int, QString> aparados{
        {1, "NOME: "},          {4, "OBS. CONTA: "},  {7, "TELEFONE: "},     {8, "RG: "},
        {11, QString::fromUtf8("TIPO DE COBRANÇA: ")}, {12, "OBS. LEITURA: "}, {14, QString::fromUtf8("PROPRIETÁRIO: ")},
        {15, "CPF: "},          {16, "CNPJ: "}};
    static const QMap<int, QString> comoGravados{
        {22, "TELEFONE CELULAR: "},
        {23, "TELEFONE COMERCIAL: "},
        {24, "E-MAIL: "},
        {25, QString::fromUtf8("TELEFONE RESIDÊNCIAL (PROPRIETÁRIO): ")},
        {26, QString::fromUtf8("TELEFONE CELULAR (PROPRIETÁRIO): ")},
        {27, QString::fromUtf8("TELEFONE COMERCIAL (PROPRIETÁRIO): ")},
        {28, QString::fromUtf8("RG (PROPRIETÁRIO): ")},
        {29, QString::fromUtf8("CPF (PROPRIETÁRIO): ")},
        {30, QString::fromUtf8("CNPJ (PROPRIETÁRIO): ")},
        {31, QString::fromUtf8("E-MAIL (PROPRIETÁRIO): ")},
        {34, QString::fromUtf8("ÁREA CONSTRUÍDA: ")}};
    QStringList out;
    // Keeps an address that could not be resolved from leaving an empty line.
    auto maisUma = [&out](const QString &linha) {
        if (!linha.isEmpty())
            out << linha;
    };
    for (const ItemAltCad &item : itens) {
        const QString &v = item.alteracao;
        if (aparados.contains(item.tipo)) {
            out << aparados.value(item.tipo) + v.trimmed();
            continue;
        }
        if (comoGravados.contains(item.tipo)) {
            out << comoGravados.value(item.tipo) + v;
            continue;
        }
        switch (item.tipo) {
        case 2:
            maisUma(enderecoC(contas, QString::fromUtf8("END. IMÓVEL: "), v));
            break;
        case 3:
            maisUma(enderecoC(contas, "END. CORRESP: ", v));
            break;
        case 5:
            out << "ECOMONIAS: " + TextoEconomias(v, 6);
            break;
        case 6: {
            // "15+" gives "DIA: 15 MÊS POSTERIOR". Any mark but "-" and "+" reads as the current
            // month, where TextoVencimentoPedido asks for a "0".
            const QString fim = v.right(1);
            out << "DIA: " + v.left(2) +
                       (fim == "-"   ? QString::fromUtf8(" MÊS ANTERIOR")
                        : fim == "+" ? QString::fromUtf8(" MÊS POSTERIOR")
                                     : QString::fromUtf8(" MÊS CORRENTE"));
            break;
        }
        case 9:
            // Positions 1 to 15 hold the meter and 16 to 21 its diameter; a blank value shows the
            // label alone.
            out << (v.trimmed().isEmpty() ? QString::fromUtf8("HIDRÔMETRO: ")
                                          : QString::fromUtf8("HIDRÔMETRO: ") + pedacoC(v, 1, 15).trimmed() +
                                                " DIAM.: " + pedacoC(v, 16, 6).trimmed());
            break;
        case 10: {
            const QString t = v.trimmed();
            out << (t == "1"   ? QString::fromUtf8("SERVIÇO: ÁGUA")
                    : t == "2" ? QString::fromUtf8("SERVIÇO: ÁGUA E ESGOTO")
                               : QString::fromUtf8("SERVIÇO: ESGOTO"));
            break;
        }
        case 13:
            out << servicosC(item, servicos);
            break;
        case 17:
            out << convenioC(v);
            break;
        case 18:
            out << prazoC(v, prazoPorGuia);
            break;
        case 19: {
            const QString t = v.trimmed();
            // Only a single digit is converted; anything else leaves the label without a text.
            out << "ENTREGA DA CONTA: " + (soDigitos(t) && t.size() == 1 ? TextoEntregaConta(t.toInt()) : QString());
            break;
        }
        case 20:
            out << inscricoesC(v);
            break;
        case 21:
            // Fields are printed in another order than stored: positions 103 to 152 come right
            // after the number in 56 to 60, before those from 61 on. Positions 1 to 16 are not
            // shown.
            out << QString::fromUtf8("END. DE CORRESPONDÊNCIA: ") + pedacoC(v, 17, 5).trimmed() + " " +
                       pedacoC(v, 22, 34).trimmed() + ", " + pedacoC(v, 56, 5).trimmed() + " " +
                       pedacoC(v, 103, 50).trimmed() + " - " + pedacoC(v, 61, 20).trimmed() + " - " +
                       pedacoC(v, 81, 20).trimmed() + " " + pedacoC(v, 101, 2).trimmed() + " CEP: " +
                       pedacoC(v, 153, 8).trimmed();
            break;
        case 32:
            // A value that starts with 'C' is shown as stored, with the previous information on a
            // line of its own; any other is cut into bank, agency and account.
            if (v.startsWith('C'))
                out << v << item.infAnterior;
            else
                out << debitoC(v);
            break;
        case 33:
            out << "CONSUMO FIXO: " + (v.startsWith('S') ? QString::fromUtf8("Habilitação ou modificação no consumo fixo")
                                                         : QString("Cancelamento de Consumo fixo"));
            break;
        case 90:
            out << adicionaisC(v);
            break;
        default:
            break;
        }
    }
    return out;
}

} // namespace rq::consulta
