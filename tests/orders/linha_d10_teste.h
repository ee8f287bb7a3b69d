#pragma once
// A D10 line of a return file built field by field for the tests.

#include <QString>

namespace rqtest {

// A D10 line with the fields a case sets, every other position blank.
struct CamposD10 {
    QString chave = "00001220243", codigo = "02", retorno = " ", leituraNova, data = "05/07/2024", hora = "10:30:00",
            achado = "A12B345678", posto, lacre = "LACRE-123456789XYZ", servico = "00001", impedimento = "00000",
            corte1 = "00000", veiculo = "00003", km = "0000123456", leitura = "00001234", mantem = " ",
            inicio = "08:15:00", supervisao = "N", obs, corte2 = "00000";
};
inline QString linhaD10(const CamposD10 &c)
{
    QString l = QString(1100, ' ');
    auto poe = [&](int pos, const QString &v) { l.replace(pos - 1, v.size(), v); };
    poe(1, "D10");
    poe(4, c.chave);
    poe(19, c.codigo);
    poe(21, c.retorno);
    poe(112, c.leituraNova.leftJustified(8, ' '));
    poe(123, c.data);
    poe(133, c.hora);
    poe(142, c.achado.leftJustified(12, ' '));
    poe(154, c.posto.leftJustified(12, ' '));
    poe(174, c.lacre.leftJustified(20, ' '));
    poe(194, c.servico);
    poe(199, c.impedimento);
    poe(204, c.corte1);
    poe(209, c.veiculo);
    poe(214, c.km);
    poe(224, c.leitura);
    poe(232, c.mantem);
    poe(233, c.inicio);
    poe(241, c.supervisao);
    poe(242, c.obs.leftJustified(300, ' '));
    poe(543, c.corte2);
    return l.trimmed();
}

} // namespace rqtest
