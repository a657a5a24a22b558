<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Russian texts that Qt's own Russian translation (qtbase_ru) leaves in English or gets wrong:
     the names of paper sizes and the inch unit of the page set-up (qtbase_ru writes "дм",
     decimetres). Installed after qtbase_ru, so these take precedence. Compiled with lrelease
     at build time. -->
<TS version="2.1" language="ru_RU">
<context>
    <name>QPageSize</name>
    <message>
        <source>Envelope B4</source>
        <translation>Конверт B4</translation>
    </message>
    <message>
        <source>Envelope B5</source>
        <translation>Конверт B5</translation>
    </message>
    <message>
        <source>Envelope B6</source>
        <translation>Конверт B6</translation>
    </message>
    <message>
        <source>Envelope C0</source>
        <translation>Конверт C0</translation>
    </message>
    <message>
        <source>Envelope C1</source>
        <translation>Конверт C1</translation>
    </message>
    <message>
        <source>Envelope C2</source>
        <translation>Конверт C2</translation>
    </message>
    <message>
        <source>Envelope C3</source>
        <translation>Конверт C3</translation>
    </message>
    <message>
        <source>Envelope C4</source>
        <translation>Конверт C4</translation>
    </message>
    <message>
        <source>Envelope C5</source>
        <translation>Конверт C5</translation>
    </message>
    <message>
        <source>Envelope C6</source>
        <translation>Конверт C6</translation>
    </message>
    <message>
        <source>Envelope C65</source>
        <translation>Конверт C65</translation>
    </message>
    <message>
        <source>Envelope C7</source>
        <translation>Конверт C7</translation>
    </message>
    <message>
        <source>Envelope DL</source>
        <translation>Конверт DL</translation>
    </message>
    <message>
        <source>Envelope US 9</source>
        <translation>Конверт США 9</translation>
    </message>
    <message>
        <source>Envelope US 10</source>
        <translation>Конверт США 10</translation>
    </message>
    <message>
        <source>Envelope US 11</source>
        <translation>Конверт США 11</translation>
    </message>
    <message>
        <source>Envelope US 12</source>
        <translation>Конверт США 12</translation>
    </message>
    <message>
        <source>Envelope US 14</source>
        <translation>Конверт США 14</translation>
    </message>
    <message>
        <source>Envelope PRC 1</source>
        <translation>Конверт КНР 1</translation>
    </message>
    <message>
        <source>Envelope PRC 2</source>
        <translation>Конверт КНР 2</translation>
    </message>
    <message>
        <source>Envelope PRC 3</source>
        <translation>Конверт КНР 3</translation>
    </message>
    <message>
        <source>Envelope PRC 4</source>
        <translation>Конверт КНР 4</translation>
    </message>
    <message>
        <source>Envelope PRC 5</source>
        <translation>Конверт КНР 5</translation>
    </message>
    <message>
        <source>Envelope PRC 6</source>
        <translation>Конверт КНР 6</translation>
    </message>
    <message>
        <source>Envelope PRC 7</source>
        <translation>Конверт КНР 7</translation>
    </message>
    <message>
        <source>Envelope PRC 8</source>
        <translation>Конверт КНР 8</translation>
    </message>
    <message>
        <source>Envelope PRC 9</source>
        <translation>Конверт КНР 9</translation>
    </message>
    <message>
        <source>Envelope PRC 10</source>
        <translation>Конверт КНР 10</translation>
    </message>
    <message>
        <source>Letter / ANSI A</source>
        <translation>Леттер / ANSI A</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>Лигал</translation>
    </message>
    <message>
        <source>Executive (7.5 x 10 in)</source>
        <translation>Экзекьютив (7,5 × 10 дюйм)</translation>
    </message>
    <message>
        <source>Executive (7.25 x 10.5 in)</source>
        <translation>Экзекьютив (7,25 × 10,5 дюйм)</translation>
    </message>
    <message>
        <source>Folio (8.27 x 13 in)</source>
        <translation>Фолио (8,27 × 13 дюйм)</translation>
    </message>
    <message>
        <source>Ledger / ANSI B</source>
        <translation>Леджер / ANSI B</translation>
    </message>
    <message>
        <source>Tabloid / ANSI B</source>
        <translation>Таблоид / ANSI B</translation>
    </message>
    <message>
        <source>A3 Extra</source>
        <translation>A3 Экстра</translation>
    </message>
    <message>
        <source>A4 Extra</source>
        <translation>A4 Экстра</translation>
    </message>
    <message>
        <source>A4 Plus</source>
        <translation>A4 Плюс</translation>
    </message>
    <message>
        <source>A4 Small</source>
        <translation>A4 Малый</translation>
    </message>
    <message>
        <source>A5 Extra</source>
        <translation>A5 Экстра</translation>
    </message>
    <message>
        <source>B5 Extra</source>
        <translation>B5 Экстра</translation>
    </message>
    <message>
        <source>Legal Extra</source>
        <translation>Лигал Экстра</translation>
    </message>
    <message>
        <source>Letter Extra</source>
        <translation>Леттер Экстра</translation>
    </message>
    <message>
        <source>Letter Plus</source>
        <translation>Леттер Плюс</translation>
    </message>
    <message>
        <source>Letter Small</source>
        <translation>Леттер Малый</translation>
    </message>
    <message>
        <source>Tabloid Extra</source>
        <translation>Таблоид Экстра</translation>
    </message>
    <message>
        <source>Architect A</source>
        <translation>Архитектурный A</translation>
    </message>
    <message>
        <source>Architect B</source>
        <translation>Архитектурный B</translation>
    </message>
    <message>
        <source>Architect C</source>
        <translation>Архитектурный C</translation>
    </message>
    <message>
        <source>Architect D</source>
        <translation>Архитектурный D</translation>
    </message>
    <message>
        <source>Architect E</source>
        <translation>Архитектурный E</translation>
    </message>
    <message>
        <source>%1 x %2 in</source>
        <translation>%1 × %2 дюйм</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Ноут</translation>
    </message>
    <message>
        <source>Quarto</source>
        <translation>Кварто</translation>
    </message>
    <message>
        <source>Statement</source>
        <translation>Стейтмент</translation>
    </message>
    <message>
        <source>Super A</source>
        <translation>Супер A</translation>
    </message>
    <message>
        <source>Super B</source>
        <translation>Супер B</translation>
    </message>
    <message>
        <source>Postcard</source>
        <translation>Открытка</translation>
    </message>
    <message>
        <source>Double Postcard</source>
        <translation>Двойная открытка</translation>
    </message>
    <message>
        <source>PRC 16K</source>
        <translation>КНР 16K</translation>
    </message>
    <message>
        <source>PRC 32K</source>
        <translation>КНР 32K</translation>
    </message>
    <message>
        <source>PRC 32K Big</source>
        <translation>КНР 32K большой</translation>
    </message>
    <message>
        <source>Fan-fold US (14.875 x 11 in)</source>
        <translation>Фальцованная бумага США (14,875 × 11 дюйм)</translation>
    </message>
    <message>
        <source>Fan-fold German (8.5 x 12 in)</source>
        <translation>Фальцованная бумага немецкая (8,5 × 12 дюйм)</translation>
    </message>
    <message>
        <source>Fan-fold German Legal (8.5 x 13 in)</source>
        <translation>Фальцованная бумага немецкая, Лигал (8,5 × 13 дюйм)</translation>
    </message>
    <message>
        <source>Envelope Monarch</source>
        <translation>Конверт Монарх</translation>
    </message>
    <message>
        <source>Envelope Personal</source>
        <translation>Конверт персональный</translation>
    </message>
    <message>
        <source>Envelope Chou 3</source>
        <translation>Конверт Тё 3</translation>
    </message>
    <message>
        <source>Envelope Chou 4</source>
        <translation>Конверт Тё 4</translation>
    </message>
    <message>
        <source>Envelope Kaku 2</source>
        <translation>Конверт Каку 2</translation>
    </message>
    <message>
        <source>Envelope Kaku 3</source>
        <translation>Конверт Каку 3</translation>
    </message>
    <message>
        <source>Envelope You 4</source>
        <translation>Конверт Ё 4</translation>
    </message>
    <message>
        <source>Envelope Invite</source>
        <translation>Конверт пригласительный</translation>
    </message>
    <message>
        <source>Envelope Italian</source>
        <translation>Конверт итальянский</translation>
    </message>
    <message>
        <source>Custom (%1in x %2in)</source>
        <translation>Особый (%1 дюйм × %2 дюйм)</translation>
    </message>
</context>
<context>
    <name>QPageSetupWidget</name>
    <message>
        <source>in</source>
        <translation>дюйм</translation>
    </message>
    <message>
        <source>Inches (in)</source>
        <translation>Дюймы</translation>
    </message>
</context>
</TS>
