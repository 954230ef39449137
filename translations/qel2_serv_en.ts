<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="uk">
<context>
    <name>AbonentBook</name>
    <message>
        <source>Список абонентів заповнений (%1 абонентів)</source>
        <translation>The abonent list is full (%1 abonents)</translation>
    </message>
    <message>
        <source>Додано: %1, не додано: %2</source>
        <translation>Added: %1, not added: %2</translation>
    </message>
    <message>
        <source>Додано до списку абонентів: %1</source>
        <translation>Added to the abonent list: %1</translation>
    </message>
</context>
<context>
    <name>CnfFile</name>
    <message>
        <source>текст у кодуванні UTF-16; файл конфігурації — текст у Windows-1251</source>
        <translation>UTF-16 text; a configuration file is Windows-1251 text</translation>
    </message>
    <message>
        <source>немає жодного розділу файлу конфігурації</source>
        <translation>none of the sections of a configuration file</translation>
    </message>
    <message>
        <source>бракує пам&apos;яті</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>текст у кодуванні UTF-8; збереження запише файл у Windows-1251</source>
        <translation>UTF-8 text; saving writes the file in Windows-1251</translation>
    </message>
    <message>
        <source>[%1] %2=%3: прочитано як %4</source>
        <translation>[%1] %2=%3: read as %4</translation>
    </message>
    <message>
        <source>%1 — поза допустимим діапазоном</source>
        <translation>%1 — out of range</translation>
    </message>
    <message>
        <source>Значення поза допустимим діапазоном у пристрій не записуються.</source>
        <translation>Values out of range are not written to the device.</translation>
    </message>
</context>
<context>
    <name>CnfFlows</name>
    <message>
        <source>Файли конфігурації (*.cnf)</source>
        <translation>Configuration files (*.cnf)</translation>
    </message>
    <message>
        <source>Усі файли (*.*)</source>
        <translation>All files (*.*)</translation>
    </message>
    <message>
        <source>Вибір файлу з параметрами конфігурації</source>
        <translation>Choose a configuration file</translation>
    </message>
    <message>
        <source>Під час читання файлу %1:</source>
        <translation>While reading the file %1:</translation>
    </message>
    <message>
        <source>Файл %1 не є файлом конфігурації</source>
        <translation>The file %1 is not a configuration file</translation>
    </message>
    <message>
        <source>пристрою QEL_2 версією %1</source>
        <translation>of a QEL_2 device of version %1</translation>
    </message>
    <message>
        <source>Вибір файлу для запису параметрів конфігурації</source>
        <translation>Choose a file to save the configuration in</translation>
    </message>
    <message>
        <source>Файл %1 вже є.</source>
        <translation>The file %1 already exists.</translation>
    </message>
    <message>
        <source>Ви бажаєте замінити існуючий файл?</source>
        <translation>Do you want to replace it?</translation>
    </message>
    <message>
        <source>Параметри конфігурації</source>
        <translation>The configuration</translation>
    </message>
    <message>
        <source>збережені в файлі %1</source>
        <translation>is saved in the file %1</translation>
    </message>
</context>
<context>
    <name>ComPort</name>
    <message>
        <source>. Користувач має входити до групи %1, якій належить пристрій (після додавання до групи слід увійти в систему знову)</source>
        <translation>. The user must be in the group %1 that owns the device (log in again after joining the group)</translation>
    </message>
    <message>
        <source>. Доступ до пристрою %1 має надати адміністратор, наприклад правилом udev (MODE=&quot;0660&quot;, GROUP=&quot;dialout&quot;)</source>
        <translation>. An administrator has to grant access to the device %1, for example with a udev rule (MODE=&quot;0660&quot;, GROUP=&quot;dialout&quot;)</translation>
    </message>
    <message>
        <source>4 біти даних не підтримуються драйвером порту</source>
        <translation>the port driver does not support 4 data bits</translation>
    </message>
    <message>
        <source>1,5 стопового біта не підтримуються драйвером порту</source>
        <translation>the port driver does not support 1.5 stop bits</translation>
    </message>
    <message>
        <source>COM%1 не відповідає жоден пристрій (див. розділ [COM_PORTS] файлу qel_conn.ini)</source>
        <translation>no device stands for COM%1 (see the section [COM_PORTS] of qel_conn.ini)</translation>
    </message>
    <message>
        <source>неправильний розмір черги порту</source>
        <translation>wrong size of the port&apos;s queue</translation>
    </message>
    <message>
        <source>порт зайнятий іншою програмою (%1)</source>
        <translation>the port is in use by another program (%1)</translation>
    </message>
</context>
<context>
    <name>ConfFun</name>
    <message>
        <source>Невідомо, чи пристрій зберіг нові параметри: прочитайте їх</source>
        <translation>Unknown whether the device saved the new parameters: read them</translation>
    </message>
    <message>
        <source>Нові параметри збережено; вони діятимуть після перезапуску пристрою</source>
        <translation>The new parameters are saved; they take effect after the device restarts</translation>
    </message>
    <message>
        <source>Пристрій зберіг лише частину нових параметрів: прочитайте їх</source>
        <translation>The device saved only some of the new parameters: read them</translation>
    </message>
    <message>
        <source>Нові параметри не збережено: після перезапуску пристрій працюватиме з попередніми</source>
        <translation>The new parameters are not saved: after a restart the device works with the previous ones</translation>
    </message>
    <message>
        <source>Читання мережевих параметрів</source>
        <translation>Reading the network parameters</translation>
    </message>
    <message>
        <source>Запис мережевих параметрів</source>
        <translation>Writing the network parameters</translation>
    </message>
    <message>
        <source>Читання порту %1</source>
        <translation>Reading port %1</translation>
    </message>
    <message>
        <source>Запис порту %1</source>
        <translation>Writing port %1</translation>
    </message>
    <message>
        <source>Читання конфігурації</source>
        <translation>Reading the configuration</translation>
    </message>
    <message>
        <source>Запис конфігурації</source>
        <translation>Writing the configuration</translation>
    </message>
    <message>
        <source>Збереження параметрів</source>
        <translation>Saving the parameters</translation>
    </message>
</context>
<context>
    <name>ConfigFields</name>
    <message>
        <source>робочий режим</source>
        <translation>working mode</translation>
    </message>
    <message>
        <source>номер порту</source>
        <translation>port number</translation>
    </message>
    <message>
        <source>віддалена IP адреса</source>
        <translation>remote IP address</translation>
    </message>
    <message>
        <source>віддалений порт</source>
        <translation>remote port</translation>
    </message>
    <message>
        <source>швидкість передачі</source>
        <translation>baud rate</translation>
    </message>
    <message>
        <source>stop біти</source>
        <translation>stop bits</translation>
    </message>
    <message>
        <source>парність</source>
        <translation>parity</translation>
    </message>
    <message>
        <source>біти даних</source>
        <translation>data bits</translation>
    </message>
    <message>
        <source>таймаут</source>
        <translation>timeout</translation>
    </message>
    <message>
        <source>Найменування пристрою</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>Порт 2: підключення</source>
        <translation>Port 2: enabled</translation>
    </message>
    <message>
        <source>Режим зміни параметрів IP</source>
        <translation>IP parameters mode</translation>
    </message>
    <message>
        <source>IP-адреса контролера</source>
        <translation>Controller IP address</translation>
    </message>
    <message>
        <source>Маска підмережі</source>
        <translation>Subnet mask</translation>
    </message>
    <message>
        <source>Шлюз за умовчуванням</source>
        <translation>Default gateway</translation>
    </message>
    <message>
        <source>Порт %1: %2</source>
        <translation>Port %1: %2</translation>
    </message>
    <message>
        <source>невідоме</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>не вибрано</source>
        <translation>not chosen</translation>
    </message>
    <message>
        <source>вручну</source>
        <translation>manual</translation>
    </message>
    <message>
        <source>автоматично</source>
        <translation>automatic</translation>
    </message>
    <message>
        <source>швидкість не підтримується</source>
        <translation>not a supported rate</translation>
    </message>
    <message>
        <source>%1 (%2 мс)</source>
        <translation>%1 (%2 ms)</translation>
    </message>
    <message>
        <source>без stop біта</source>
        <translation>no stop bit</translation>
    </message>
    <message>
        <source>1 stop біт</source>
        <translation>one stop bit</translation>
    </message>
    <message>
        <source>2 stop біта</source>
        <translation>two stop bits</translation>
    </message>
    <message>
        <source>1,5 stop біта</source>
        <translation>one and a half stop bits</translation>
    </message>
    <message>
        <source>вимкнено</source>
        <translation>off</translation>
    </message>
    <message>
        <source>увімкнено</source>
        <translation>on</translation>
    </message>
</context>
<context>
    <name>ConnSettings</name>
    <message>
        <source>не вдалося створити %1: немає дозволу</source>
        <translation>cannot create %1: permission denied</translation>
    </message>
    <message>
        <source>не вдалося створити %1: %2 не є каталогом</source>
        <translation>cannot create %1: %2 is not a directory</translation>
    </message>
    <message>
        <source>не вдалося створити %1</source>
        <translation>cannot create %1</translation>
    </message>
</context>
<context>
    <name>Cp1251</name>
    <message>
        <source>Символ з кодом 0x%1 у найменуванні неприпустимий</source>
        <translation>The character with code 0x%1 is not allowed in the name</translation>
    </message>
    <message>
        <source>(керуючі символи не допускаються)</source>
        <translation>(control characters are not allowed)</translation>
    </message>
    <message>
        <source>Символ &quot;%1&quot; у найменуванні неприпустимий</source>
        <translation>The character &quot;%1&quot; is not allowed in the name</translation>
    </message>
    <message>
        <source>(немає в кодуванні Windows-1251)</source>
        <translation>(Windows-1251 has no such character)</translation>
    </message>
</context>
<context>
    <name>DeviceSearch</name>
    <message>
        <source>перша команда з&apos;єднання (CH9121_CFG_FLAG 0x04)</source>
        <translation>first connection command (CH9121_CFG_FLAG 0x04)</translation>
    </message>
    <message>
        <source>друга команда з&apos;єднання (NET_MODULE_COMM 0x04)</source>
        <translation>second connection command (NET_MODULE_COMM 0x04)</translation>
    </message>
    <message>
        <source>читання конфігурації (CH9121_CFG_FLAG 0x02)</source>
        <translation>configuration read (CH9121_CFG_FLAG 0x02)</translation>
    </message>
    <message>
        <source>запит</source>
        <translation>request</translation>
    </message>
    <message>
        <source>UDP-порт %1: %2</source>
        <translation>UDP port %1: %2</translation>
    </message>
    <message>
        <source>%1, адреса %2: %3</source>
        <translation>%1, address %2: %3</translation>
    </message>
    <message>
        <source>%1: %2 без прив&apos;язки до інтерфейсу (%3), запит може вийти через інший</source>
        <translation>%1: %2 without binding to the interface (%3); the request may leave through another one</translation>
    </message>
    <message>
        <source>%1 на %2 з %3: %4</source>
        <translation>%1 to %2 from %3: %4</translation>
    </message>
    <message>
        <source>неправильна довжина: %1 байт замість %2</source>
        <translation>wrong length: %1 bytes instead of %2</translation>
    </message>
    <message>
        <source>невідома сигнатура</source>
        <translation>unknown signature</translation>
    </message>
    <message>
        <source>конфігурація, якої не запитували</source>
        <translation>a configuration that was not asked for</translation>
    </message>
</context>
<context>
    <name>EditFields</name>
    <message>
        <source>&apos;%1&apos; не є цілим числом</source>
        <translation>&apos;%1&apos; is not an integer</translation>
    </message>
    <message>
        <source>Введіть значення відповідно до заданого діапазону</source>
        <translation>Enter a value within the given range</translation>
    </message>
    <message>
        <source>Найменування пристрою задовге: %1 символів</source>
        <translation>The device name is too long: %1 characters</translation>
    </message>
    <message>
        <source>Пристрій зберігає не більше %1 символів</source>
        <translation>The device keeps at most %1 characters</translation>
    </message>
    <message>
        <source>Найменування пристрою порожнє.</source>
        <translation>The device name is empty.</translation>
    </message>
    <message>
        <source>Записати?</source>
        <translation>Write it?</translation>
    </message>
    <message>
        <source>Не задано режим зміни параметрів IP</source>
        <translation>The IP parameters mode is not chosen</translation>
    </message>
</context>
<context>
    <name>EthrConfFun</name>
    <message>
        <source>Помилка визову socket </source>
        <translation>The call of socket failed </translation>
    </message>
    <message>
        <source>Помилка bind socket </source>
        <translation>The call of bind failed </translation>
    </message>
    <message>
        <source>Error = %1 (UDP-порт %2: %3)</source>
        <translation>Error = %1 (UDP port %2: %3)</translation>
    </message>
    <message>
        <source>З&apos;єднання з пристроєм</source>
        <translation>Connecting to the device</translation>
    </message>
    <message>
        <source>Не виконана перша команда з&apos;єднання з пристроєм.</source>
        <translation>The first connection command to the device failed.</translation>
    </message>
    <message>
        <source>Не виконана друга команда з&apos;єднання з пристроєм.</source>
        <translation>The second connection command to the device failed.</translation>
    </message>
    <message>
        <source>Версія пристрою %1. MAC_адр. %2</source>
        <translation>Device version %1. MAC addr. %2</translation>
    </message>
    <message>
        <source>Програма обслуговує пристрої QEL_2 версією %1</source>
        <translation>The program serves QEL_2 devices of version %1</translation>
    </message>
    <message>
        <source>Читання конфігурації</source>
        <translation>Reading the configuration</translation>
    </message>
    <message>
        <source>Не виконано читання конфігурації пристрою</source>
        <translation>Reading the device&apos;s configuration failed</translation>
    </message>
    <message>
        <source>Запис конфігурації</source>
        <translation>Writing the configuration</translation>
    </message>
    <message>
        <source>Не виконано запис конфігурації в пристрій</source>
        <translation>Writing the configuration to the device failed</translation>
    </message>
    <message>
        <source>Невідомо, чи пристрій прийняв нові параметри: прочитайте їх</source>
        <translation>Unknown whether the device took the new parameters: read them</translation>
    </message>
</context>
<context>
    <name>GroupInput</name>
    <message>
        <source>%1 (октет %2)</source>
        <translation>%1 (octet %2)</translation>
    </message>
    <message>
        <source>Режим зміни параметрів IP</source>
        <translation>IP parameters mode</translation>
    </message>
    <message>
        <source>IP-адреса контролера</source>
        <translation>Controller IP address</translation>
    </message>
    <message>
        <source>Маска підмережі</source>
        <translation>Subnet mask</translation>
    </message>
    <message>
        <source>Шлюз за умовчуванням</source>
        <translation>Default gateway</translation>
    </message>
    <message>
        <source>Робочий режим</source>
        <translation>Working mode</translation>
    </message>
    <message>
        <source>Номер порту</source>
        <translation>Port number</translation>
    </message>
    <message>
        <source>Віддалений порт</source>
        <translation>Remote port</translation>
    </message>
    <message>
        <source>Віддалена IP адреса</source>
        <translation>Remote IP address</translation>
    </message>
    <message>
        <source>Швидкість передачі</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>Stop біти</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>Парність</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>Біти даних</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>Таймаут</source>
        <translation>Timeout</translation>
    </message>
    <message>
        <source>У пристрій нічого не записано.</source>
        <translation>Nothing was written to the device.</translation>
    </message>
    <message>
        <source>Значення поза допустимим діапазоном:</source>
        <translation>Values out of range:</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>файлу немає</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>більший за %1 байт</source>
        <translation>larger than %1 bytes</translation>
    </message>
    <message>
        <source>не звичайний файл</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>Не вдалося записати %1</source>
        <translation>Unable to write to %1</translation>
    </message>
    <message>
        <source>Не вдалося прочитати %1</source>
        <translation>Unable to read %1</translation>
    </message>
    <message>
        <source>бракує пам&apos;яті</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>файл лише для читання</source>
        <translation>the file is read-only</translation>
    </message>
    <message>
        <source>файл став би більшим за %1 байт</source>
        <translation>the file would be larger than %1 bytes</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>Невідома мова інтерфейсу «%1»</source>
        <translation>Unknown interface language &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Мови: uk (українська), en (English); програма працює українською</source>
        <translation>Languages: uk (Ukrainian), en (English); the program works in Ukrainian</translation>
    </message>
</context>
<context>
    <name>LinkResult</name>
    <message>
        <source>Команда виконана</source>
        <translation>Command done</translation>
    </message>
    <message>
        <source>Збій під час операції запису</source>
        <translation>Failure while writing</translation>
    </message>
    <message>
        <source>Збій під час операції читання</source>
        <translation>Failure while reading</translation>
    </message>
    <message>
        <source>Пристрій не відповідає</source>
        <translation>The device does not answer</translation>
    </message>
    <message>
        <source>Відповідь отримана не повністю (перевищено час між байтами)</source>
        <translation>Incomplete answer (the time between bytes ran out)</translation>
    </message>
    <message>
        <source>Обмін припинено на вимогу оператора</source>
        <translation>Exchange stopped by the operator</translation>
    </message>
    <message>
        <source>Неправильна довжина відповіді від пристрою</source>
        <translation>Wrong length of the device&apos;s answer</translation>
    </message>
    <message>
        <source>Ethernet. Не виконано команду sendto (надсилання запиту)</source>
        <translation>Ethernet. The sendto call failed (sending the request)</translation>
    </message>
    <message>
        <source>Ethernet. Не виконано команду recvfrom (отримання відповіді)</source>
        <translation>Ethernet. The recvfrom call failed (receiving the answer)</translation>
    </message>
    <message>
        <source>Ethernet. Перевищено час отримання відповіді на запит</source>
        <translation>Ethernet. No answer to the request in time</translation>
    </message>
    <message>
        <source>Ethernet. Неправильна довжина відповіді на запит</source>
        <translation>Ethernet. Wrong length of the answer to the request</translation>
    </message>
    <message numerus="yes">
        <source>датаграм</source>
        <translation>
            <numerusform>datagram</numerusform>
            <numerusform>datagrams</numerusform>
        </translation>
    </message>
    <message>
        <source>та інші</source>
        <translation>and others</translation>
    </message>
    <message>
        <source>відкинуто %1 %2: %3</source>
        <translation>dropped %1 %2: %3</translation>
    </message>
    <message>
        <source>Операцію скасовано</source>
        <translation>Operation cancelled</translation>
    </message>
    <message>
        <source>Обмін...</source>
        <translation>Exchange...</translation>
    </message>
</context>
<context>
    <name>Operator</name>
    <message>
        <source>%1: команда %2 з %3</source>
        <translation>%1: command %2 of %3</translation>
    </message>
</context>
<context>
    <name>PortList</name>
    <message>
        <source>с/н </source>
        <translation>s/n </translation>
    </message>
</context>
<context>
    <name>ProgressWindow</name>
    <message>
        <source>Скасувати</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Обмін з пристроєм</source>
        <translation>Exchange with the device</translation>
    </message>
    <message>
        <source>Пристрій відповідає повільно. Esc або «Скасувати» припиняє операцію.</source>
        <translation>The device answers slowly. Esc or &quot;Cancel&quot; stops the operation.</translation>
    </message>
    <message>
        <source>Очікування відповіді пристрою</source>
        <translation>Waiting for the device&apos;s answer</translation>
    </message>
</context>
<context>
    <name>ProvisionPlan</name>
    <message>
        <source>Адреса %1 не може бути адресою пристрою</source>
        <translation>Address %1 cannot be a device address</translation>
    </message>
    <message>
        <source>Адреса %1 збігається з адресою шлюзу</source>
        <translation>Address %1 is the gateway address</translation>
    </message>
    <message>
        <source>Адреса %1 поза підмережею шлюзу %2 (маска %3)</source>
        <translation>Address %1 is outside the gateway %2&apos;s subnet (mask %3)</translation>
    </message>
    <message>
        <source>Найменування «%1»: %2 %3</source>
        <translation>Name “%1”: %2 %3</translation>
    </message>
    <message>
        <source>Найменування «%1» не вміщується у %2 байтів пристрою</source>
        <translation>Name “%1” does not fit the device&apos;s %2 bytes</translation>
    </message>
    <message>
        <source>Не вибрано жодного пристрою</source>
        <translation>No device chosen</translation>
    </message>
    <message>
        <source>Шаблон має версію %1, а обслуговується лише версія %2</source>
        <translation>The template is of version %1; only version %2 is served</translation>
    </message>
    <message>
        <source>Шаблон: %1 поза припустимим діапазоном</source>
        <translation>Template: %1 out of the permitted range</translation>
    </message>
    <message>
        <source>Крок адрес має бути не менше 1, а не %1</source>
        <translation>The address step must be at least 1, not %1</translation>
    </message>
    <message>
        <source>Шаблон найменування порожній</source>
        <translation>The name pattern is empty</translation>
    </message>
    <message>
        <source>Шаблон найменування «%1» неправильний: після % має бути n, 0 з цифрою та n (наприклад, %2) або ще один %</source>
        <translation>The name pattern “%1” is not valid: % must be followed by n, by 0, a digit and n (for example %2), or by another %</translation>
    </message>
    <message>
        <source>Шаблон найменування «%1» не має лічильника %n: усі пристрої отримали б одне найменування</source>
        <translation>The name pattern “%1” has no counter %n: every device would get the same name</translation>
    </message>
    <message>
        <source>Лічильник найменувань має починатися з 0 або більшого числа, а не з %1</source>
        <translation>The name counter must start at 0 or more, not at %1</translation>
    </message>
    <message>
        <source>Пристрій вибрано двічі</source>
        <translation>The device is chosen twice</translation>
    </message>
    <message>
        <source>%1 поза припустимим діапазоном</source>
        <translation>%1 out of the permitted range</translation>
    </message>
    <message>
        <source>Адреси закінчилися: від %1 з кроком %2 наступна виходить за 255.255.255.255</source>
        <translation>Out of addresses: from %1 with step %2 the next one is past 255.255.255.255</translation>
    </message>
    <message>
        <source>Адресу %1 отримав би також пристрій %2</source>
        <translation>Device %2 would get address %1 too</translation>
    </message>
    <message>
        <source>Адреса %1 уже зайнята пристроєм, що відповів на пошук, але не входить до плану</source>
        <translation>Address %1 is taken by a device that answered the search but is not in the plan</translation>
    </message>
    <message>
        <source>Адреса %1 є адресою мережі за маскою %2</source>
        <translation>Address %1 is the network address of mask %2</translation>
    </message>
    <message>
        <source>Адреса %1 є широкомовною адресою за маскою %2</source>
        <translation>Address %1 is the broadcast address of mask %2</translation>
    </message>
</context>
<context>
    <name>ProvisionRun</name>
    <message>
        <source>Не вдалося відкрити UDP-порт %1 для відповідей: %2</source>
        <translation>Could not open UDP port %1 for the replies: %2</translation>
    </message>
    <message>
        <source>Не вдалося створити теку запуску в %1</source>
        <translation>Could not make the run folder in %1</translation>
    </message>
    <message>
        <source>інтерфейс %1 не може надіслати широкомовний запит</source>
        <translation>interface %1 cannot send a broadcast</translation>
    </message>
    <message>
        <source>значення поза діапазоном: %1</source>
        <translation>values out of range: %1</translation>
    </message>
    <message>
        <source>зупинено до запису</source>
        <translation>stopped before the write</translation>
    </message>
    <message>
        <source>пристрій не підтвердив запис</source>
        <translation>the device did not acknowledge the write</translation>
    </message>
    <message>
        <source>після запису</source>
        <translation>after the write</translation>
    </message>
    <message>
        <source>поточну конфігурацію не збережено: %1</source>
        <translation>the current configuration was not saved: %1</translation>
    </message>
    <message>
        <source>%1: пристрій %2 не знайдено</source>
        <translation>%1: device %2 not found</translation>
    </message>
</context>
<context>
    <name>SearchPlan</name>
    <message>
        <source>%1: такого інтерфейсу немає</source>
        <translation>%1: no such interface</translation>
    </message>
    <message>
        <source>%1: не працює</source>
        <translation>%1: down</translation>
    </message>
    <message>
        <source>%1: не підтримує широкомовних запитів</source>
        <translation>%1: does not support broadcasts</translation>
    </message>
    <message>
        <source>%1: немає адреси IPv4</source>
        <translation>%1: no IPv4 address</translation>
    </message>
</context>
<context>
    <name>SearchReport</name>
    <message>
        <source>Пропущено інтерфейс %1</source>
        <translation>Interface skipped: %1</translation>
    </message>
    <message>
        <source>Запити через %1 з %2 на %3:%4%5</source>
        <translation>Requests through %1 from %2 to %3:%4%5</translation>
    </message>
    <message>
        <source> (з прив&apos;язкою до інтерфейсу)</source>
        <translation> (bound to the interface)</translation>
    </message>
    <message>
        <source>Немає інтерфейсу для пошуку: жоден не працює з широкомовними запитами</source>
        <translation>No interface to search on: none works with broadcasts</translation>
    </message>
    <message>
        <source>Відповіді не можна отримати: %1</source>
        <translation>Replies cannot be received: %1</translation>
    </message>
    <message>
        <source>Надіслано запитів: %1 (дві команди з&apos;єднання на кожну адресу, потім читання конфігурації для кожного отриманого MAC)</source>
        <translation>Requests sent: %1 (two connection commands to each address, then a configuration read for each MAC received)</translation>
    </message>
    <message>
        <source>Не надіслано: %1</source>
        <translation>Not sent: %1</translation>
    </message>
    <message>
        <source>Отримано відповідей: %1; прийнято: %2; повторних: %3; відкинуто: %4</source>
        <translation>Replies received: %1; accepted: %2; repeated: %3; dropped: %4</translation>
    </message>
    <message>
        <source>Відкинуто від %1 (%2 байт): %3</source>
        <translation>Dropped from %1 (%2 bytes): %3</translation>
    </message>
    <message>
        <source>%1 відповів на першу команду з&apos;єднання, але не надіслав MAC</source>
        <translation>%1 answered the first connection command but sent no MAC</translation>
    </message>
    <message>
        <source>Знайдено пристроїв: %1</source>
        <translation>Devices found: %1</translation>
    </message>
    <message>
        <source>Звичайні причини: брандмауер не пропускає UDP-порт %1 (відповіді) або %2 (запити); UDP-порт %1 зайнятий іншою програмою; кабель або комутатор; перемикач режиму пристрою не в положенні конфігурування</source>
        <translation>Usual causes: a firewall drops UDP port %1 (replies) or %2 (requests); another program holds UDP port %1; the cable or the switch; the device&apos;s mode switch is not in the configuration position</translation>
    </message>
</context>
<context>
    <name>SerialExchange</name>
    <message>
        <source>Пристрій не відповідає. Увага! Тумблер режиму роботи</source>
        <translation>The device does not answer. Attention! The mode switch</translation>
    </message>
    <message>
        <source>повинен бути встановлений в положення &quot;Конфігурування &quot;</source>
        <translation>must be in the &quot;Configuration&quot; position</translation>
    </message>
    <message>
        <source>Не виконана команда (0x) %1</source>
        <translation>Command (0x) %1 failed</translation>
    </message>
</context>
<context>
    <name>SuplFunc</name>
    <message>
        <source> COM%1,   %2 біт/с</source>
        <translation> COM%1,   %2 bit/s</translation>
    </message>
    <message>
        <source> IP-адр. %1.%2.%3.%4</source>
        <translation> IP addr. %1.%2.%3.%4</translation>
    </message>
    <message>
        <source>Пристрій &quot;%1&quot;.   MAC_адр. %2</source>
        <translation>Device &quot;%1&quot;.   MAC addr. %2</translation>
    </message>
</context>
<context>
    <name>TFormAbonent</name>
    <message>
        <source> Параметри абонента (Ethernet-інтерфейс)</source>
        <translation> Abonent parameters (Ethernet interface)</translation>
    </message>
    <message>
        <source>Найменування абонента</source>
        <translation>Abonent name</translation>
    </message>
    <message>
        <source>IP-адреса</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>.</source>
        <translation>.</translation>
    </message>
    <message>
        <source>Прийняти</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>Відмінити</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Уведені не всі параметри</source>
        <translation>Not all parameters are entered</translation>
    </message>
    <message>
        <source>Поле IP-адреси містить не число</source>
        <translation>An IP address field holds no number</translation>
    </message>
    <message>
        <source>Поле IP-адреси поза припустимим діапазоном</source>
        <translation>An IP address field is out of range</translation>
    </message>
    <message>
        <source>Адреса %1 уже є у списку абонентів (&quot;%2&quot;).</source>
        <translation>The address %1 is in the abonent list already (&quot;%2&quot;).</translation>
    </message>
    <message>
        <source>Записати її ще раз?</source>
        <translation>Add it once more?</translation>
    </message>
</context>
<context>
    <name>TFormAbonents_List</name>
    <message>
        <source> Список абонентів (Ethernet-інтерфейс)</source>
        <translation> Abonent list (Ethernet interface)</translation>
    </message>
    <message>
        <source>№</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Найменування</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>IP-адреса</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>Упорядкувати за найменуванням</source>
        <translation>Sort by name</translation>
    </message>
    <message>
        <source>Упорядкувати за IP-адресою</source>
        <translation>Sort by IP address</translation>
    </message>
    <message>
        <source>Пошук пристроїв</source>
        <translation>Find devices</translation>
    </message>
    <message>
        <source>Змінити</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>Додати</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Видалити</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Прийняти</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>Відмінити</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ви дійсно хочете</source>
        <translation>Do you really want</translation>
    </message>
    <message>
        <source>видалити цей абонент?</source>
        <translation>to delete this abonent?</translation>
    </message>
</context>
<context>
    <name>TFormAbout</name>
    <message>
        <source>Про програму</source>
        <translation>About</translation>
    </message>
    <message>
        <source>QEL2_SERV</source>
        <translation>QEL2_SERV</translation>
    </message>
    <message>
        <source>Україна, 2023</source>
        <translation>Ukraine, 2023</translation>
    </message>
    <message>
        <source>2004</source>
        <translation>2004</translation>
    </message>
    <message>
        <source>Програма</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>сервіс і конфігурування QEL_2</source>
        <translation>QEL_2 service and configuration</translation>
    </message>
    <message>
        <source>Пристрій</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>QEL_2 (CH9121), версія %1</source>
        <translation>QEL_2 (CH9121), version %1</translation>
    </message>
    <message>
        <source>Зв&apos;язок</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>COM-порт або Ethernet (UDP)</source>
        <translation>COM port or Ethernet (UDP)</translation>
    </message>
    <message>
        <source>Автор програми</source>
        <translation>Author</translation>
    </message>
    <message>
        <source>Керівник проєкту</source>
        <translation>Project manager</translation>
    </message>
    <message>
        <source>Мова інтерфейсу</source>
        <translation>Interface language</translation>
    </message>
    <message>
        <source>Підтримка</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Версія 02</source>
        <translation>Version 02</translation>
    </message>
    <message>
        <source>Гаразд</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Команда qel2_serv</source>
        <translation>The qel2_serv team</translation>
    </message>
    <message>
        <source>Електронна пошта</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Файли .cnf</source>
        <translation>.cnf files</translation>
    </message>
</context>
<context>
    <name>TFormAll_Param</name>
    <message>
        <source> Параметри пристрою</source>
        <translation> Device parameters</translation>
    </message>
    <message>
        <source> Порт 1 </source>
        <translation> Port 1 </translation>
    </message>
    <message>
        <source>Ethernet:</source>
        <translation>Ethernet:</translation>
    </message>
    <message>
        <source>Робочий режим</source>
        <translation>Working mode</translation>
    </message>
    <message>
        <source>TCP server</source>
        <translation>TCP server</translation>
    </message>
    <message>
        <source>TCP client</source>
        <translation>TCP client</translation>
    </message>
    <message>
        <source>UDP server</source>
        <translation>UDP server</translation>
    </message>
    <message>
        <source>UDP client</source>
        <translation>UDP client</translation>
    </message>
    <message>
        <source>Номер порту</source>
        <translation>Port number</translation>
    </message>
    <message>
        <source>Віддалений порт</source>
        <translation>Remote port</translation>
    </message>
    <message>
        <source>Віддалена IP адреса</source>
        <translation>Remote IP address</translation>
    </message>
    <message>
        <source>.</source>
        <translation>.</translation>
    </message>
    <message>
        <source>COM порт:</source>
        <translation>COM port:</translation>
    </message>
    <message>
        <source>Швидкість передачі</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>біт/с</source>
        <translation>bit/s</translation>
    </message>
    <message>
        <source>Stop біти</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>Без stop біта</source>
        <translation>No stop bit</translation>
    </message>
    <message>
        <source>1      stop біт</source>
        <translation>1      stop bit</translation>
    </message>
    <message>
        <source>2      stop біта</source>
        <translation>2      stop bits</translation>
    </message>
    <message>
        <source>1,5   stop біта</source>
        <translation>1.5   stop bits</translation>
    </message>
    <message>
        <source>Парність</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Біти даних</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>* 5мс</source>
        <translation>* 5 ms</translation>
    </message>
    <message>
        <source>  Параметри зв&apos;язку Ethernet </source>
        <translation>  Ethernet link parameters </translation>
    </message>
    <message>
        <source>Виберіть режим</source>
        <translation>Choose the mode</translation>
    </message>
    <message>
        <source>зміни параметрів IP</source>
        <translation>of the IP parameters</translation>
    </message>
    <message>
        <source>Вручну</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Автоматично</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>IP-адреса контролера</source>
        <translation>Controller IP address</translation>
    </message>
    <message>
        <source>Маска підмережі</source>
        <translation>Subnet mask</translation>
    </message>
    <message>
        <source>Шлюз за умовчуванням</source>
        <translation>Default gateway</translation>
    </message>
    <message>
        <source>Найменування пристрою</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>Записати у пристрій</source>
        <translation>Write to the device</translation>
    </message>
    <message>
        <source>Прочитати параметри з пристрою</source>
        <translation>Read the parameters from the device</translation>
    </message>
    <message>
        <source>Зберегти параметри у файлі</source>
        <translation>Save the parameters in a file</translation>
    </message>
    <message>
        <source>Прочитати параметри з файлу</source>
        <translation>Read the parameters from a file</translation>
    </message>
    <message>
        <source>Вихід</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>    Файл %1</source>
        <translation>    File %1</translation>
    </message>
    <message>
        <source>Режим</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Уведені не всі параметри порту %1</source>
        <translation>Not all parameters of port %1 are entered</translation>
    </message>
    <message>
        <source>Таймаут порту %1 поза припустимим діапазоном</source>
        <translation>The timeout of port %1 is out of range</translation>
    </message>
    <message>
        <source>Порт %1</source>
        <translation>Port %1</translation>
    </message>
    <message>
        <source>Уведені не всі параметри зв&apos;язку Ethernet </source>
        <translation>Not all Ethernet link parameters are entered </translation>
    </message>
    <message>
        <source>Параметри зв&apos;язку Ethernet</source>
        <translation>Ethernet link parameters</translation>
    </message>
    <message>
        <source>Таймаут (0...255)</source>
        <translation>Timeout (0...255)</translation>
    </message>
    <message>
        <source> Порт 2 </source>
        <translation> Port 2 </translation>
    </message>
    <message>
        <source>Підключення</source>
        <translation>Enabled</translation>
    </message>
</context>
<context>
    <name>TFormComm_Data</name>
    <message>
        <source> Команда пристрою</source>
        <translation> Device command</translation>
    </message>
    <message>
        <source>MAC адреса (0x)</source>
        <translation>MAC address (0x)</translation>
    </message>
    <message>
        <source>00</source>
        <translation>00</translation>
    </message>
    <message>
        <source>:</source>
        <translation>:</translation>
    </message>
    <message>
        <source>Вихід</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>TFormConEth</name>
    <message>
        <source> Параметри зв&apos;язку Ethernet</source>
        <translation> Ethernet link parameters</translation>
    </message>
    <message>
        <source>Виберіть режим</source>
        <translation>Choose the mode</translation>
    </message>
    <message>
        <source>зміни параметрів IP</source>
        <translation>of the IP parameters</translation>
    </message>
    <message>
        <source>Вручну</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Автоматично</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>IP-адреса контролера</source>
        <translation>Controller IP address</translation>
    </message>
    <message>
        <source>.</source>
        <translation>.</translation>
    </message>
    <message>
        <source>Маска підмережі</source>
        <translation>Subnet mask</translation>
    </message>
    <message>
        <source>Шлюз за умовчуванням</source>
        <translation>Default gateway</translation>
    </message>
    <message>
        <source>Найменування пристрою</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>(параметр доступний</source>
        <translation>(the parameter is available</translation>
    </message>
    <message>
        <source>тільки при зв&apos;язку Ethernet)</source>
        <translation>over an Ethernet link only)</translation>
    </message>
    <message>
        <source>Прийняти</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>Записати в пристрій</source>
        <translation>Write to the device</translation>
    </message>
    <message>
        <source>Відмінити</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Режим</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Уведені не всі параметри</source>
        <translation>Not all parameters are entered</translation>
    </message>
    <message>
        <source>Параметри зв&apos;язку Ethernet</source>
        <translation>Ethernet link parameters</translation>
    </message>
</context>
<context>
    <name>TFormConfig</name>
    <message>
        <source> Параметри конфігурування пристрою</source>
        <translation> Device configuration parameters</translation>
    </message>
    <message>
        <source>Версія ПО пристрою</source>
        <translation>Device firmware version</translation>
    </message>
    <message>
        <source>39</source>
        <translation>39</translation>
    </message>
    <message>
        <source>Параметри зв&apos;язку Ethernet</source>
        <translation>Ethernet link parameters</translation>
    </message>
    <message>
        <source>Порт1</source>
        <translation>Port 1</translation>
    </message>
    <message>
        <source>Порт2</source>
        <translation>Port 2</translation>
    </message>
    <message>
        <source>Прийняти</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>Записати у пристрій</source>
        <translation>Write to the device</translation>
    </message>
    <message>
        <source>Відмінити</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1 — Параметри конфігурування пристрою</source>
        <translation>%1 — Device configuration parameters</translation>
    </message>
    <message>
        <source>Новий файл</source>
        <translation>New file</translation>
    </message>
    <message>
        <source>Змінити</source>
        <translation>Change</translation>
    </message>
</context>
<context>
    <name>TFormConnect</name>
    <message>
        <source> Встановлення зв&apos;язку з пристроєм</source>
        <translation> Connecting to the device</translation>
    </message>
    <message>
        <source>Тип зв&apos;язку</source>
        <translation>Link type</translation>
    </message>
    <message>
        <source>Безпосередній зв&apos;язок</source>
        <translation>Direct link</translation>
    </message>
    <message>
        <source>Ethernet-інтерфейс</source>
        <translation>Ethernet interface</translation>
    </message>
    <message>
        <source>Порт підключення</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Швидкість обміну</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>біт/с</source>
        <translation>bit/s</translation>
    </message>
    <message>
        <source>Оновити</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Знайти порти ще раз, наприклад після підключення адаптера</source>
        <translation>Look for the ports again, for example after plugging in an adapter</translation>
    </message>
    <message>
        <source>Час очікування першого
байту відповіді (1...120)</source>
        <translation>Wait for the first
reply byte (1...120)</translation>
    </message>
    <message>
        <source>c</source>
        <translation>s</translation>
    </message>
    <message>
        <source>мс</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Кількість спроб обміну</source>
        <translation>Exchange attempts</translation>
    </message>
    <message>
        <source> 1</source>
        <translation> 1</translation>
    </message>
    <message>
        <source> 2</source>
        <translation> 2</translation>
    </message>
    <message>
        <source> 3</source>
        <translation> 3</translation>
    </message>
    <message>
        <source> 4</source>
        <translation> 4</translation>
    </message>
    <message>
        <source> 5</source>
        <translation> 5</translation>
    </message>
    <message>
        <source>Абонент</source>
        <translation>Abonent</translation>
    </message>
    <message>
        <source>Список абонентів</source>
        <translation>Abonent list</translation>
    </message>
    <message>
        <source>Перевіряти запис</source>
        <translation>Verify writes</translation>
    </message>
    <message>
        <source>Після кожного запису прочитати параметри з пристрою і порівняти їх із записаними</source>
        <translation>After each write, read the parameters from the device and compare them with those written</translation>
    </message>
    <message>
        <source>Зв&apos;язатися</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Вихід</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Новий абонент</source>
        <translation>New abonent</translation>
    </message>
    <message>
        <source>Не введений тип зв&apos;язку</source>
        <translation>No link type is chosen</translation>
    </message>
    <message>
        <source>Уведені не всі параметри</source>
        <translation>Not all parameters are entered</translation>
    </message>
    <message>
        <source>Час очікування першого байту відповіді (%1...%2)</source>
        <translation>Wait for the first reply byte (%1...%2)</translation>
    </message>
    <message>
        <source>Час очікування наступних байтів відповіді (%1...%2)</source>
        <translation>Wait for the next reply bytes (%1...%2)</translation>
    </message>
    <message>
        <source>Список абонентів порожній — додайте пристрій або знайдіть його пошуком</source>
        <translation>The abonent list is empty — add a device or find it with a search</translation>
    </message>
    <message>
        <source>Комунікаційний порт СОМ%1 недоступний</source>
        <translation>The communication port COM%1 is not available</translation>
    </message>
    <message>
        <source>Версія ПО пристрою %1</source>
        <translation>Device firmware version %1</translation>
    </message>
    <message>
        <source>Програма обслуговує пристрої QEL_2 версією %1</source>
        <translation>The program serves QEL_2 devices of version %1</translation>
    </message>
    <message>
        <source>Час очікування наступних
байтів відповіді (55...5000)</source>
        <translation>Wait for the next
reply bytes (55...5000)</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Параметри</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>Дані</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Створення нового файлу конфігурації</source>
        <translation>Create a new configuration file</translation>
    </message>
    <message>
        <source>Конфігурування пристрою</source>
        <translation>Configure the device</translation>
    </message>
    <message>
        <source>Порт 1</source>
        <translation>Port 1</translation>
    </message>
    <message>
        <source>Порт 2</source>
        <translation>Port 2</translation>
    </message>
    <message>
        <source>Стан TCP підключення порту 1</source>
        <translation>TCP state of port 1</translation>
    </message>
    <message>
        <source>Стан TCP підключення порту 2</source>
        <translation>TCP state of port 2</translation>
    </message>
    <message>
        <source>МАС адреса</source>
        <translation>MAC address</translation>
    </message>
    <message>
        <source>Зв&apos;язок з іншим пристроєм</source>
        <translation>Connect to another device</translation>
    </message>
    <message>
        <source>Версія</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Вихід</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Час очікування відповіді при зв&apos;язку Ethernet</source>
        <translation>The reply time-out of the Ethernet link</translation>
    </message>
    <message>
        <source>поза припустимим діапазоном (1...100000)</source>
        <translation>is out of range (1...100000)</translation>
    </message>
    <message>
        <source>Програма %1 від %2</source>
        <translation>Program %1 dated %2</translation>
    </message>
    <message>
        <source>Зберегти параметри у файлі?</source>
        <translation>Save the parameters in a file?</translation>
    </message>
    <message>
        <source>Стан TCP підключення порту %1 - %2</source>
        <translation>TCP state of port %1 - %2</translation>
    </message>
    <message>
        <source>підключений.</source>
        <translation>connected.</translation>
    </message>
    <message>
        <source>непідключений.</source>
        <translation>not connected.</translation>
    </message>
    <message>
        <source>Конфігурування</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Файли конфігурації</source>
        <translation>Configuration files</translation>
    </message>
    <message>
        <source>Перегляд/коригування файлу конфігурації</source>
        <translation>View / correct a configuration file</translation>
    </message>
    <message>
        <source>Збереження параметрів конфігурації в файлі</source>
        <translation>Save the device&apos;s configuration in a file</translation>
    </message>
    <message>
        <source>Параметри зв&apos;язку Ethernet</source>
        <translation>Ethernet link parameters</translation>
    </message>
</context>
<context>
    <name>TFormNoticeList</name>
    <message>
        <source>Гаразд</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TFormPort_Param</name>
    <message>
        <source>Параметри Ethernet-порту 1</source>
        <translation>Ethernet port 1 parameters</translation>
    </message>
    <message>
        <source> Параметри Ethernet </source>
        <translation> Ethernet parameters </translation>
    </message>
    <message>
        <source>Робочий режим</source>
        <translation>Working mode</translation>
    </message>
    <message>
        <source>TCP server</source>
        <translation>TCP server</translation>
    </message>
    <message>
        <source>TCP client</source>
        <translation>TCP client</translation>
    </message>
    <message>
        <source>UDP server</source>
        <translation>UDP server</translation>
    </message>
    <message>
        <source>UDP client</source>
        <translation>UDP client</translation>
    </message>
    <message>
        <source>Номер порту</source>
        <translation>Port number</translation>
    </message>
    <message>
        <source>Віддалений порт</source>
        <translation>Remote port</translation>
    </message>
    <message>
        <source>Віддалена IP адреса</source>
        <translation>Remote IP address</translation>
    </message>
    <message>
        <source>.</source>
        <translation>.</translation>
    </message>
    <message>
        <source>Швидкість передачі</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>біт/с</source>
        <translation>bit/s</translation>
    </message>
    <message>
        <source>Stop біти</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>Без stop біта</source>
        <translation>No stop bit</translation>
    </message>
    <message>
        <source>1      stop біт</source>
        <translation>1      stop bit</translation>
    </message>
    <message>
        <source>2      stop біта</source>
        <translation>2      stop bits</translation>
    </message>
    <message>
        <source>1,5   stop біта</source>
        <translation>1.5   stop bits</translation>
    </message>
    <message>
        <source>Парність</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Біти даних</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>* 5мс</source>
        <translation>* 5 ms</translation>
    </message>
    <message>
        <source>Прийняти</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>Записати в пристрій</source>
        <translation>Write to the device</translation>
    </message>
    <message>
        <source>Відмінити</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Параметри Ethernet-порту %1</source>
        <translation>Ethernet port %1 parameters</translation>
    </message>
    <message>
        <source>Уведені не всі параметри</source>
        <translation>Not all parameters are entered</translation>
    </message>
    <message>
        <source>Таймаут поза припустимим діапазоном</source>
        <translation>The timeout is out of range</translation>
    </message>
    <message>
        <source>Порт %1</source>
        <translation>Port %1</translation>
    </message>
    <message>
        <source> Параметри СОМ порту </source>
        <translation> COM port parameters </translation>
    </message>
    <message>
        <source>Таймаут (0...255)</source>
        <translation>Timeout (0...255)</translation>
    </message>
</context>
<context>
    <name>TFormProvision</name>
    <message>
        <source> Налаштування групи пристроїв</source>
        <translation> Configuring a group of devices</translation>
    </message>
    <message>
        <source>Файл шаблону:</source>
        <translation>Template file:</translation>
    </message>
    <message>
        <source>не вибрано</source>
        <translation>none chosen</translation>
    </message>
    <message>
        <source>Вибрати…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>Групи шаблону</source>
        <translation>Template groups</translation>
    </message>
    <message>
        <source>Мережа</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>Порт 1</source>
        <translation>Port 1</translation>
    </message>
    <message>
        <source>Порт 2</source>
        <translation>Port 2</translation>
    </message>
    <message>
        <source>Адреси</source>
        <translation>Addresses</translation>
    </message>
    <message>
        <source>Залишити</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source>Призначити від</source>
        <translation>Assign from</translation>
    </message>
    <message>
        <source>192.168.0.10</source>
        <translation>192.168.0.10</translation>
    </message>
    <message>
        <source>крок</source>
        <translation>step</translation>
    </message>
    <message>
        <source>За MAC-адресою</source>
        <translation>By MAC address</translation>
    </message>
    <message>
        <source>У порядку списку</source>
        <translation>In list order</translation>
    </message>
    <message>
        <source>Вище</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>Нижче</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>Найменування</source>
        <translation>Names</translation>
    </message>
    <message>
        <source>За шаблоном</source>
        <translation>By pattern</translation>
    </message>
    <message>
        <source>Щит-%02n</source>
        <translation>Panel-%02n</translation>
    </message>
    <message>
        <source>від</source>
        <translation>from</translation>
    </message>
    <message>
        <source>MAC-адреса</source>
        <translation>MAC address</translation>
    </message>
    <message>
        <source>Адреса</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Нова адреса</source>
        <translation>New address</translation>
    </message>
    <message>
        <source>Нове найменування</source>
        <translation>New name</translation>
    </message>
    <message>
        <source>Стан</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Виконати</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>Зупинити</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Додати до списку абонентів</source>
        <translation>Add to the abonent list</translation>
    </message>
    <message>
        <source>Відкотити</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Відкрити теку запуску</source>
        <translation>Open the run folder</translation>
    </message>
    <message>
        <source>Закрити</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Виберіть файл шаблону, групи та плани адрес і найменувань</source>
        <translation>Choose the template file, the groups and the address and name plans</translation>
    </message>
    <message>
        <source>Перша адреса не є IPv4-адресою: %1</source>
        <translation>The first address is not an IPv4 address: %1</translation>
    </message>
    <message>
        <source>Не вибрано файл шаблону</source>
        <translation>No template file chosen</translation>
    </message>
    <message>
        <source>План готовий: пристроїв %1</source>
        <translation>The plan is ready: %1 device(s)</translation>
    </message>
    <message>
        <source>План не можна виконати</source>
        <translation>The plan cannot be run</translation>
    </message>
    <message>
        <source>Повернути пристроям конфігурацію, яку вони мали до запуску?</source>
        <translation>Give the devices back the configuration they had before the run?</translation>
    </message>
    <message>
        <source>Немає збережених конфігурацій для відкату</source>
        <translation>No saved configurations to undo with</translation>
    </message>
    <message>
        <source>очікує</source>
        <translation>waiting</translation>
    </message>
    <message>
        <source>Нічого не надіслано</source>
        <translation>Nothing was sent</translation>
    </message>
    <message>
        <source>Відкат…</source>
        <translation>Undoing…</translation>
    </message>
    <message>
        <source>Виконується…</source>
        <translation>Running…</translation>
    </message>
    <message>
        <source>Відкат завершено: готово %1 з %2</source>
        <translation>Undo finished: %1 of %2 done</translation>
    </message>
    <message>
        <source>Завершено: готово %1 з %2</source>
        <translation>Finished: %1 of %2 done</translation>
    </message>
    <message>
        <source>звіт не записано</source>
        <translation>the report was not written</translation>
    </message>
</context>
<context>
    <name>TFormQues</name>
    <message>
        <source>Так</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Ні</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Скасувати</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Повторити спробу?</source>
        <translation>Try again?</translation>
    </message>
    <message>
        <source>Помилка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Помилка вводу параметрів</source>
        <translation>Input error</translation>
    </message>
    <message>
        <source>Зберегти зміни у файлі?</source>
        <translation>Save the changes in a file?</translation>
    </message>
    <message>
        <source>Гаразд</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TFormSearch</name>
    <message>
        <source> Пошук пристроїв</source>
        <translation> Find devices</translation>
    </message>
    <message>
        <source>Найменування</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>IP-адреса</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>Версія</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>MAC-адреса</source>
        <translation>MAC address</translation>
    </message>
    <message>
        <source>Інтерфейс</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>Примітка</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Зупинити</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Шукати знову</source>
        <translation>Search again</translation>
    </message>
    <message>
        <source>Додати до списку</source>
        <translation>Add to the list</translation>
    </message>
    <message>
        <source>Закрити</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Пошук... знайдено пристроїв: %1</source>
        <translation>Searching... devices found: %1</translation>
    </message>
    <message>
        <source>Пошук...</source>
        <translation>Searching...</translation>
    </message>
    <message>
        <source>вже у списку абонентів</source>
        <translation>in the abonent list already</translation>
    </message>
    <message>
        <source>версія %1 не обслуговується</source>
        <translation>version %1 is not served</translation>
    </message>
    <message>
        <source>конфігурацію не прочитано</source>
        <translation>configuration not read</translation>
    </message>
    <message>
        <source>Пристроїв не знайдено</source>
        <translation>No devices found</translation>
    </message>
    <message>
        <source>Знайдено пристроїв: %1</source>
        <translation>Devices found: %1</translation>
    </message>
    <message>
        <source>Налаштувати вибрані…</source>
        <translation>Configure the chosen…</translation>
    </message>
    <message>
        <source>Ці пристрої не можна налаштувати: версія не обслуговується або конфігурацію не прочитано</source>
        <translation>These devices cannot be configured: their version is not served or their configuration was not read</translation>
    </message>
</context>
<context>
    <name>UdpExchange</name>
    <message>
        <source>чужа адреса</source>
        <translation>foreign address</translation>
    </message>
    <message>
        <source>неправильна довжина: %1 байт</source>
        <translation>wrong length: %1 bytes</translation>
    </message>
    <message>
        <source>невідома сигнатура</source>
        <translation>unknown signature</translation>
    </message>
    <message>
        <source>інша команда (0x%1)</source>
        <translation>another command (0x%1)</translation>
    </message>
</context>
<context>
    <name>WriteCheck</name>
    <message>
        <source>Параметри записані у пристрій</source>
        <translation>The parameters are written to the device</translation>
    </message>
    <message>
        <source>не вдалося прочитати параметри з пристрою</source>
        <translation>the parameters could not be read from the device</translation>
    </message>
    <message>
        <source>%1: записано %2, прочитано %3</source>
        <translation>%1: written %2, read %3</translation>
    </message>
    <message>
        <source>Запис не перевірено:</source>
        <translation>The write is not verified:</translation>
    </message>
    <message>
        <source>Пристрій зберіг не те, що записано:</source>
        <translation>The device kept something else than was written:</translation>
    </message>
</context>
</TS>
