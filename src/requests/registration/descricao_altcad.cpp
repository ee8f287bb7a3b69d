/*
 * Builds one line of text from a registration-change request, with an entry for each ticked mark.
 * DescricaoAlteracao walks the marks in a fixed order and adds to a single string, joining entries
 * with " - "; the order of the statements is therefore the order of the printed text. The helpers
 * above it format the values that need more than a trim: addresses, units, registrations and
 * re-registration fields. Data that the request does not carry comes in ExtrasDescricao.
 */
#include "requests/registration/descricao_altcad.h"

#include "common/utf8.h"
#include "common/validacao.h"
#include "requests/registration/altcad.h"

namespace rq::altcadinteg {

namespace {

// "RUA DAS FLORES, 12 FUNDOS" from a street line of the lists.
QString enderecoImp(const QString &linha, const QString &numero, const QString &complemento, bool formata)
{
    // With formata the number loses its leading zeros, "00012" giving "12", and blank or
    // non-numeric text becomes "0". Without it the text is used as typed.
    const QString n = formata ? QString::number(numero.trimmed().toLongLong()) : numero;
    // The line is read by fixed columns: the first 20 characters hold the name and the 5 from
    // position 23 the street type, so "RUA" is printed ahead of "DAS FLORES". A change in the
    // list's column widths must be repeated here.
    return linha.mid(23, 5).trimmed() + " " + linha.left(20).trimmed() + ", " + n + " " + complemento;
}

// Reads t.economias as five pairs, entries 2k and 2k+1, so it needs ten entries. The first label
// is empty because the caller's own label already ends in "DOM. ". Pairs of 1 and 0 followed by 2
// and 0 give "1-0 COM. 2-0".
QString economias(const TelaVerif &t)
{
    const char *rotulos[] = {"", " COM. ", " IND. ", " PÚB. ", " OUT. "};
    QString s;
    for (int k = 0; k < 5; ++k)
        s += u(rotulos[k]) + t.economias[2 * k].texto.trimmed() + "-" + t.economias[2 * k + 1].texto.trimmed();
    return s;
}

QString inscricoes(const QVector<QStringList> &insc)
{
    QString t;
    for (int i = 0; i < insc.size() && i < 1000; ++i) {
        const QStringList &r = insc[i];
        const QString seq = r.value(0).trimmed();
        // Rows with a blank sequence or "999999" are left out of the text; value() makes a short
        // row read as blank instead of failing.
        if (seq.isEmpty() || seq == "999999")
            continue;
        t += (i == 0 ? QString() : QString(" - ")) + r.value(1).trimmed() + " CATEG: " + r.value(2).trimmed() +
             u(" ÁREA: ") + r.value(3).trimmed();
    }
    return t;
}

QString recadastro(const ExtrasDescricao &x)
{
    QStringList l;
    // The four lists run in parallel by index, and value(i) gives an empty string where one is
    // shorter. An entry without a field or a value is skipped, which also drops the empty one at
    // the end.
    for (int i = 0; i < x.recadCampos.size(); ++i) {
        const QString campo = x.recadCampos.value(i).trimmed(), valor = x.recadValores.value(i).trimmed();
        if (campo.isEmpty() || valor.isEmpty())
            continue;
        const QString texto = x.recadTextos.value(i).trimmed();
        // The descriptive text replaces the raw value only when it has at least two characters; a
        // single character or none falls back to the value.
        l << x.recadTitulos.value(i).trimmed() + " = " + (texto.size() > 1 ? texto : valor);
    }
    return l.join(" - ");
}

} // namespace

QString DescricaoAlteracao(const PedidoIntegrado &p, const ExtrasDescricao &x)
{
    const TelaVerif &t = p.itens;
    auto tem = [&t](Marca m) { return t.marcas.contains(m); };
    QString d;
    // Tells whether an entry would be the first, which decides on the separator. It looks at d at
    // the moment of the call, so entries must be added one after the other.
    auto primeira = [&d] { return d.trimmed().isEmpty(); };
    auto entrada = [&](const QString &rotulo, const QString &valor) {
        d += (primeira() ? rotulo : " - " + rotulo) + valor;
    };
    auto marcado = [&](Marca m, const char *rotulo, const QString &valor) {
        if (tem(m))
            entrada(u(rotulo), valor);
    };
    marcado(Marca::Nome, "USUÁRIO: ", t.nome.texto);
    if (tem(Marca::NomeProp))
        d += (primeira() ? u("PROPRIETÁRIO: ") : QString(" - PROPRIETARIO: ")) + t.nomeProp.texto;
    marcado(Marca::EndImo, "END. DO IMÓVEL: ", enderecoImp(t.endImo.texto, t.numImo.texto, t.complImo, true));
    if (tem(Marca::EndCorr)) {
        // An address counts as present when one was picked in the list or when free lines were
        // supplied; otherwise just the label is printed.
        const bool existe = t.endCorr.indice >= 0 || !x.linhasEndCorresp.isEmpty();
        QString texto = "END. DA CORRESP.: ";
        // arrayEndCorresp decides the source: blank takes the address from the picked street,
        // number and complement, anything else takes the free lines, each followed by a space.
        if (t.arrayEndCorresp.trimmed().isEmpty()) {
            texto += enderecoImp(t.endCorr.texto, t.numCorr.texto, t.complCorr, false);
        } else {
            for (const QString &l : x.linhasEndCorresp)
                texto += l + " ";
        }
        if (primeira())
            d = existe ? texto : QString("END. DA CORRESP.: -");
        else
            d += existe ? " - " + texto : QString(" - END. DA CORRESP.: ");
    }
    marcado(Marca::ObsConta, "OBS. CONTA: ", t.obsConta.trimmed());
    marcado(Marca::ObsLeitura, "OBS. LEITURA: ", t.obsLeitura.trimmed());
    marcado(Marca::Economias, "ECONOMIA: DOM. ", economias(t));
    marcado(Marca::Vencimento, "VENC.: DIA ", t.vencimentoDia.texto.trimmed() + " " + t.vencimentoRef.texto.trimmed());
    marcado(Marca::Telefone, "TELEFONE RESIDÊNCIAL: ", t.telefone.trimmed());
    marcado(Marca::TelefoneCelular, "TELEFONE CELULAR: ", t.telefoneCelular.trimmed());
    marcado(Marca::TelefoneComercial, "TELEFONE COMERCIAL: ", t.telefoneComercial.trimmed());
    marcado(Marca::TelefoneProp, "TELEFONE RESIDÊNCIAL (PROPRIETÁRIO): ", t.telefoneProp.trimmed());
    marcado(Marca::TelefoneCelularProp, "TELEFONE CELULAR (PROPRIETÁRIO): ", t.telefoneCelularProp.trimmed());
    marcado(Marca::TelefoneComercialProp, "TELEFONE COMERCIAL (PROPRIETÁRIO): ", t.telefoneComercialProp.trimmed());
    marcado(Marca::Email, "E-MAIL: ", t.email.trimmed());
    marcado(Marca::NomeMae, "NOME MÃE: ", t.nomeMae.trimmed().toUpper());
    marcado(Marca::NomeMaeProp, "NOME MÃE PROPRIETÁRIO: ", t.nomeMaeProp.trimmed().toUpper());
    marcado(Marca::NomePai, "NOME PAI: ", t.nomePai.trimmed().toUpper());
    marcado(Marca::NomePaiProp, "NOME PAI PROPRIETÁRIO: ", t.nomePaiProp.trimmed().toUpper());
    marcado(Marca::EmailProp, "E-MAIL (PROPRIETÁRIO): ", t.emailProp.trimmed());
    marcado(Marca::DocRG, "RG: ", t.docRG.trimmed());
    marcado(Marca::DocCIC, "CPF: ", altcad::Cpf(t.docCIC));
    marcado(Marca::DocCNPJ, "CNPJ: ", t.docCNPJ.trimmed());
    marcado(Marca::DocRGProp, "RG (PROPRIETÁRIO): ", t.docRGProp.trimmed());
    marcado(Marca::DocCICProp, "CPF (PROPRIETÁRIO): ", altcad::Cpf(t.docCICProp));
    marcado(Marca::DocCNPJProp, "CNPJ (PROPRIETÁRIO): ", t.docCNPJProp.trimmed());
    marcado(Marca::Hidrometro, "HIDR.: ", t.hidrometro.trimmed() + " Diam.: " + p.diametroHidrometro.trimmed());
    marcado(Marca::TipoEntregaConta, "ENTREGA DA CONTA: ", t.tipoEntregaConta.texto.trimmed());
    if (tem(Marca::Convenio)) {
        QStringList l;
        // The agreement's name is taken from the first 29 characters of its list line; what
        // follows is not printed.
        for (const QString &c : t.convenios)
            l << c.left(29).trimmed();
        // A ticked mark with nothing left in the list means removal, so the entry reads
        // "CANCELADO" instead of being empty.
        const QString s = l.join(", ");
        entrada(u("CONVÊNIO: "), s.trimmed().isEmpty() ? QString("CANCELADO") : s);
    }
    if (tem(Marca::InscricaoCad)) {
        const QString s = inscricoes(t.inscricoes);
        entrada(u("INSCRIÇÃO: "), s.trimmed().isEmpty() ? QString("CANCELADO") : s);
    }
    marcado(Marca::PrazoCorte, "PRAZO CORTE: ", t.prazoCorteParametro ? x.prazosCorte : altcad::PrazoCorte(t.prazoCorte));
    marcado(Marca::Servico, "SERVIÇO: ", t.servico.texto.trimmed());
    marcado(Marca::TipoCobranca, "TIPO COBRANÇA: ", t.altTipoCobranca.trimmed());
    if (tem(Marca::ServicoAux)) {
        QStringList l;
        // The last five characters of the line are cut off before trimming, so lines must keep a
        // five-character tail after the name.
        for (const QString &s : t.servicosAuxEscolhidos)
            l << s.left(s.size() - 5).trimmed();
        entrada(u("SERVIÇO ADICIONAL: "), l.join(", "));
    }
    // DCO alone prints nothing: it needs CadDCO or CancelaDCO beside it, and CadDCO wins if both
    // are ticked.
    if (tem(Marca::DCO)) {
        if (tem(Marca::CadDCO))
            entrada("CADASTRO DCO: ", t.bancoAgencia.texto.trimmed() + "  Cc: " + t.contaCorrente.texto.trimmed() + "-" +
                                          t.dvContaCorrente.texto.trimmed());
        else if (tem(Marca::CancelaDCO))
            entrada("CANCELAMENTO DCO - MOTIVO: ", t.motivoCancelamento.texto);
    }
    if (tem(Marca::ConsumoFixo))
        d += " - CONSUMO FIXO: " + p.consumoFixoDigitado;
    marcado(Marca::AreaConstruida, "ÁREA CONSTRUÍDA: ", t.areaConstruida.trimmed());
    marcado(Marca::CobrarResiduo, "COBRAR TAXA DE RESÍDIO: ", t.cobrarResiduo);
    if (t.recadAlterado) {
        const QString r = recadastro(x);
        if (!r.isEmpty())
            entrada("RECADASTRAMENTO: ", r);
    }
    if (t.usaDadosAdicionais)
        for (const LinhaDadoAdicional &l : t.dadosAdicionais) {
            // Only rows marked with a lower-case "x" were changed; the others are passed over.
            if (l.marca != "x")
                continue;
            // The type is compared in upper case, so "Sim/Não" matches. Such a field prints SIM
            // for the ticked sign and NÃO for any other content, blank included.
            const QString valor = l.tipo.trimmed().toUpper() == u("SIM/NÃO")
                                      ? (l.valor == QString(altcad::kMarcado) ? QString("SIM") : u("NÃO"))
                                      : l.valor.trimmed();
            d += " - DADOS ADICIONAIS (" + l.titulo.trimmed().toUpper() + "): " + valor;
        }
    if (tem(Marca::Ligacao)) {
        // With the separators gone, a full date has eight digits: "05032024" prints as 05/03/2024.
        // Any other length prints just the connection text.
        const QString data = Somente_Numeros(t.dataExpiracao);
        entrada(u("DATA EXPIRAÇÃO LIGAÇÃO: "),
                t.ligacao + " " + (data.size() == 8 ? data.left(2) + "/" + data.mid(2, 2) + "/" + data.mid(4) : QString()));
    }
    return d;
}

} // namespace rq::altcadinteg
