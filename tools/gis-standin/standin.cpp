#include "standin.h"

#include "platform/dde/client.h"
#include "platform/dde/wait.h"
#include "platform/numbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>

namespace standin {
namespace {

// Accepts only a whole number from 0 to 1e9; "", "-3" and "2.5" fail and leave `out` as it was.
bool ReadCount(const QString &text, int &out)
{
    const auto r = plat::ReadNumber(text.toStdString());
    if (text.isEmpty() || r.badPos != 0 || r.value < 0 || r.value > 1e9 || r.value != static_cast<int>(r.value))
        return false;
    out = static_cast<int>(r.value);
    return true;
}

} // namespace

QString HelpText()
{
    return QStringLiteral(
        "gis-standin: заменитель ГИС для проверок и показа.\n"
        "Обслуживает службу связи (по умолчанию MapInfo) по указанным темам,\n"
        "отвечает на запросы по сценарию и записывает каждую команду в журнал.\n"
        "\n"
        "Вызов: gis-standin [параметры] ТЕМА...\n"
        "  --service ИМЯ      имя службы (MapInfo)\n"
        "  --scenario ФАЙЛ    сценарий ответов: строки «КОМАНДА => ОТВЕТ»;\n"
        "                     КОМАНДА* — правило по началу команды;\n"
        "                     перед командой: [delay=МС] [poke=ЭЛЕМЕНТ:ТЕКСТ]\n"
        "                     [hangup] (разорвать все беседы вместо ответа\n"
        "                     и дальше принимать новые)\n"
        "  --log ФАЙЛ         журнал: по строке на команду\n"
        "                     (request/execute/poke, элемент и текст через табуляцию)\n"
        "  --idle-exit МС     завершиться, если МС миллисекунд нет команд\n"
        "  --hangup-on N      на N-й команде разорвать все беседы и завершиться\n"
        "  --wrong N          на N-ю команду ответить неверно (WrongAnswer)\n"
        "  --peer СЛУЖБА:ТЕМА куда отправлять poke из сценария\n"
        "  --transfer ФАЙЛ    на «ApplayGeo» записать свежий файл обмена из образца\n"
        "                     и ответить его путём; образец *.bin копируется как есть,\n"
        "                     иначе это текст чисел, записываемых 8-байтовыми числами\n"
        "  --transfer-dir ПАПКА  куда писать файлы обмена (временная папка)\n"
        "  --layers ТЕКСТ     ответ на «GetInfoLayers» (список слоёв)\n"
        "  --timed-pokes ФАЙЛ poke в --peer по времени: строки «МС ЭЛЕМЕНТ:ТЕКСТ»;\n"
        "                     после каждого poke элемент читается и пишется в журнал\n"
        "  --no-defaults      без обычных ответов SetLinkOk, CheckGeoPointsOk,\n"
        "                     ApplayObjOk на команды, которых нет в сценарии\n"
        "  --host БИБЛИОТЕКА  режим хозяина: загрузить библиотеку построений,\n"
        "                     открыть её окно (OpenZemlar) и отвечать на её\n"
        "                     команды вызовами её функций, как программа ГИС;\n"
        "                     ответ сценария на GetCoordSys — строка CoordSys,\n"
        "                     на ApplayGeo — узлы «X Y СЕКЦИЯ ТОЧКА; ...»\n"
        "  --gis-dir ПАПКА    папка ГИС (с MapInfow.prj) для OpenZemlar\n"
        "  --app-dir ПАПКА    папка приложения для OpenZemlar\n"
        "  --host-steps A,B   шаги после открытия, через запятую («\\,» — сама запятая):\n"
        "                     send (кнопка «Переслать в MapInfo»), new (TerminateObj),\n"
        "                     cyrcle (CyrcleObj), close (закрыть окно),\n"
        "                     text=ИМЯ:ТЕКСТ (текст поля ввода с этим именем объекта),\n"
        "                     focus=ИМЯ (фокус элементу), menu=ИМЯ (пункт меню),\n"
        "                     click=ИМЯ (нажать кнопку), click=ИМЯ:ФАЙЛ (нажать\n"
        "                     и выбрать ФАЙЛ в открывшемся окне выбора файла),\n"
        "                     map=X Y (щелчок по карте при дигитализации),\n"
        "                     peresec=ВИД:NX NY AX AY BX BY (пересечение с отрезком A-B)\n"
        "                     ok, cancel (ответ окну диалога или сообщению),\n"
        "                     read=ИМЯ (записать в журнал текст поля ввода),\n"
        "                     select=УЗЛЫ (выбрать на карте объект «X Y; ...»),\n"
        "                     cell=ИМЯ:СТРОКА:СТОЛБЕЦ:ТЕКСТ (текст ячейки таблицы),\n"
        "                     unload (выгрузить библиотеку, когда закрытое окно\n"
        "                     исчезло и его беседа окончена), unload-now (выгрузить\n"
        "                     сразу), pause=ПРЕДЕЛЫ (следующий шаг — не раньше, чем\n"
        "                     пройдёт столько пределов времени связи DDE_TIMEOUT_MS),\n"
        "                     load (загрузить библиотеку снова и открыть окно)\n"
        "  --step-ms МС       тишина на связи перед каждым шагом (300)\n"
        "  --tables ПАПКА     таблицы ГИС для «RecalcTables»: точки *.pts (строки\n"
        "                     «X Y») через ApplayGeo 3 или 4, растры *.TAB через Raster\n"
        "  --help             эта справка\n");
}

namespace {

// One command-line option: its names and how its value goes into Options.
struct OptionRule {
    const char *name;
    const char *alias = nullptr;
    enum Kind { Flag, Text, Number, Steps, Peer } kind = Text;
    // Pointers to members of Options: the one matching `kind` names the field written and the
    // others stay null; Steps and Peer write fixed fields instead.
    QString Options::*text = nullptr;
    int Options::*number = nullptr;
    bool Options::*flag = nullptr;
    // The value a Flag stores: --no-defaults stores false into `defaults`, and every other flag
    // stores true.
    bool flagValue = true;
};

// Aggregate initialisation is positional (text member, number member, flag member, flag value), so
// a Number rule passes nullptr for the text member first.
const OptionRule kOptions[] = {
    {"--help", "-h", OptionRule::Flag, nullptr, nullptr, &Options::help},
    {"--service", nullptr, OptionRule::Text, &Options::service},
    {"--scenario", nullptr, OptionRule::Text, &Options::scenarioFile},
    {"--log", nullptr, OptionRule::Text, &Options::logFile},
    {"--idle-exit", nullptr, OptionRule::Number, nullptr, &Options::idleExitMs},
    {"--hangup-on", nullptr, OptionRule::Number, nullptr, &Options::hangupOn},
    {"--wrong", nullptr, OptionRule::Number, nullptr, &Options::wrongOn},
    {"--transfer", nullptr, OptionRule::Text, &Options::transferFixture},
    {"--transfer-dir", nullptr, OptionRule::Text, &Options::transferDir},
    {"--layers", nullptr, OptionRule::Text, &Options::layers},
    {"--timed-pokes", nullptr, OptionRule::Text, &Options::timedPokes},
    {"--no-defaults", nullptr, OptionRule::Flag, nullptr, nullptr, &Options::defaults, false},
    {"--peer", nullptr, OptionRule::Peer},
    {"--host", nullptr, OptionRule::Text, &Options::hostLibrary},
    {"--gis-dir", nullptr, OptionRule::Text, &Options::gisDir},
    {"--app-dir", nullptr, OptionRule::Text, &Options::appDir},
    {"--host-steps", nullptr, OptionRule::Steps},
    {"--step-ms", nullptr, OptionRule::Number, nullptr, &Options::stepMs},
    {"--tables", nullptr, OptionRule::Text, &Options::tablesDir},
};

// Compares the whole argument with the name and the alias, so "--log=x" matches nothing and
// ParseArguments refuses it as unknown.
const OptionRule *FindOption(const QString &arg)
{
    for (const OptionRule &rule : kOptions)
        if (arg == QLatin1String(rule.name) || (rule.alias && arg == QLatin1String(rule.alias)))
            return &rule;
    return nullptr;
}

// Puts `value` into the options as `rule` says; false with a message.
bool ApplyOption(const OptionRule &rule, const QString &value, Options &options, QString &error)
{
    switch (rule.kind) {
    case OptionRule::Flag:
        options.*rule.flag = rule.flagValue;
        return true;
    case OptionRule::Text:
        // A repeated option overwrites its earlier value, so the last one wins.
        options.*rule.text = value;
        return true;
    case OptionRule::Number:
        // On a bad number the field keeps its default or earlier value, and parsing stops.
        if (!ReadCount(value, options.*rule.number)) {
            error = QStringLiteral("неверное число «%1» для %2").arg(value, QLatin1String(rule.name));
            return false;
        }
        return true;
    case OptionRule::Steps:
        // Every step is checked at parse time, so an unknown step stops the program before the
        // server registers.
        options.hostSteps = SplitSteps(value);
        for (const QString &step : options.hostSteps)
            if (!ValidStep(step)) {
                error = QStringLiteral("неизвестный шаг «%1»").arg(step);
                return false;
            }
        return true;
    case OptionRule::Peer:
        if (!SplitAtColon(value, options.peerService, options.peerTopic)) {
            error = QStringLiteral("--peer ждёт СЛУЖБА:ТЕМА");
            return false;
        }
        return true;
    }
    return false;
}

} // namespace

bool ParseArguments(const QStringList &args, Options &options, QString &error)
{
    // Each argument is an option, an unknown "--" word (an error) or a topic; "-h" is the only
    // short name, so other words with a single dash become topics.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const OptionRule *rule = FindOption(a);
        if (!rule && a.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("неизвестный параметр %1").arg(a);
            return false;
        }
        if (!rule) {
            options.topics << a;
            continue;
        }
        QString value;
        if (rule->kind != OptionRule::Flag) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("параметру %1 нужно значение").arg(a);
                return false;
            }
            // The next argument is taken as the value even if it starts with "--", so "--log
            // --help" logs to a file named "--help".
            value = args[++i];
        }
        if (!ApplyOption(*rule, value, options, error))
            return false;
    }
    // Topics are needed unless help was asked for. Help is only looked at after the whole line is
    // read, so "--help" still fails on a bad option after it.
    if (!options.help && options.topics.isEmpty()) {
        error = QStringLiteral("не указана ни одна тема");
        return false;
    }
    return true;
}

Standin::Standin(Options options, QObject *parent) : QObject(parent), options_(std::move(options))
{
    // Both timers are single-shot: each command re-arms idle_, and NextExecute starts held_ once
    // for each queued execute.
    idle_.setSingleShot(true);
    held_.setSingleShot(true);
    held_.setTimerType(Qt::PreciseTimer); // a delay is never cut short
    connect(&held_, &QTimer::timeout, this, [this] { AnswerHeldExecute(); });
    connect(&idle_, &QTimer::timeout, this, [this] {
        // Never in the middle of an answer, nor with one held back, nor in a
        // call into the hosted library (those waits would end with the event
        // loop), nor before the host's steps have run: a step need not talk
        // over the link. Once a step has closed the hosted window, not before
        // the window is gone and its conversation has ended, so what it sends
        // on closing is logged however slowly the machine gets there.
        const bool closing =
            host_ && (host_->ClosePending() || (host_->WindowDestroyed() && server_->ConversationCount() > 0));
        // `held` covers delayed requests and queued executes. `closing` counts a window closed by
        // a step as pending until it is destroyed, and after that until the last conversation
        // ends.
        const bool held = heldRequests_ > 0 || !executes_.empty();
        if (plat::dde::Waiting() || held || timedLeft_ > 0 || (host_ && (host_->Busy() || host_->StepsLeft())) ||
            closing) {
            // Anything pending re-arms the timer for another full idle period instead of exiting.
            idle_.start(options_.idleExitMs);
            return;
        }
        QCoreApplication::exit(0);
    });
}

bool Standin::Start(QString &error)
{
    // Set-up runs in this order and stops at the first failure: scenario, log, transfer sample,
    // timed pokes, then the server, so nothing is registered when an input file is bad.
    if (!options_.scenarioFile.isEmpty() && !scenario_.Load(options_.scenarioFile, error))
        return false;
    if (!options_.logFile.isEmpty()) {
        log_.setFileName(options_.logFile);
        // Opened for appending, so runs writing to the same log add to it.
        if (!log_.open(QIODevice::WriteOnly | QIODevice::Append)) {
            error = QStringLiteral("%1: не удаётся открыть журнал").arg(options_.logFile);
            return false;
        }
    }
    if (!options_.transferFixture.isEmpty() && !TransferBytes(options_.transferFixture, transfer_, error))
        return false;
    if (!options_.timedPokes.isEmpty() && !StartTimedPokes(error))
        return false;
    server_ = std::make_unique<plat::dde::DdeServer>(options_.service);
    for (const auto &t : options_.topics)
        server_->AddTopic(t);
    server_->OnRequest([this](const QString &, const QString &item) -> std::optional<QString> {
        if (!Receive(Kind::Request, item))
            return std::nullopt;
        // Receive has already raised count_, so the N-th command of any kind gets number N, the
        // one --wrong compares against.
        const int number = count_;
        // The program's objects are logged before the reply is chosen, whether or not the scenario
        // names the request.
        if (ProgramObjects::IsExport(item))
            if (const std::optional<QString> object = objects_.Take(item))
                Log(*object);
        const ScenarioEntry *entry = scenario_.Find(item);
        // Unscripted requests: --wrong first, then a fresh transfer file for "ApplayGeo", the
        // --layers text for "GetInfoLayers", and the built-in replies unless --no-defaults was
        // given.
        if (!entry) {
            if (number == options_.wrongOn)
                return QString::fromLatin1(kWrongReply);
            if (item == QLatin1String("ApplayGeo") && !options_.transferFixture.isEmpty())
                return WriteTransferFile();
            if (item == QLatin1String("GetInfoLayers") && !options_.layers.isNull())
                return options_.layers;
            return options_.defaults ? DefaultReply(item) : std::nullopt;
        }
        // `number` is captured, so a delayed reply still checks --wrong against the command it
        // answers.
        const auto reply = [this, entry, number] {
            return number == options_.wrongOn ? QString::fromLatin1(kWrongReply) : entry->reply;
        };
        if (entry->delayMs > 0) {
            // Held back: replied from the event loop once the delay has passed.
            Poke(*entry);
            ++heldRequests_;
            const auto answer = [this, entry, reply, late = server_->AnswerLater()] {
                --heldRequests_;
                if (Conclude(*entry))
                    late.Reply(reply());
            };
            QTimer::singleShot(entry->delayMs, Qt::PreciseTimer, this, answer);
            return std::nullopt;
        }
        Poke(*entry);
        if (!Conclude(*entry))
            return std::nullopt;
        return reply();
    });
    server_->OnExecute([this](const QString &, const QString &command) {
        if (!Receive(Kind::Execute, command))
            return false;
        const ScenarioEntry *entry = scenario_.Find(command);
        // An execute is answered at once only when none is queued and its own entry has no delay;
        // otherwise it joins the queue, so executes are answered in arrival order.
        if (executes_.empty() && !(entry && entry->delayMs > 0)) {
            if (entry) {
                Poke(*entry);
                if (!Conclude(*entry))
                    return false;
            }
            AnswerExecute(command);
            return true;
        }
        // Held back itself, or behind one that is: answered in turn.
        executes_.push_back({command, server_->AnswerLater()});
        // Only the first queued execute starts the timer here; AnswerHeldExecute starts it for
        // each later one through NextExecute.
        if (executes_.size() == 1)
            NextExecute();
        return true;
    });
    server_->OnPoke([this](const QString &, const QString &item, const QString &text) {
        Receive(Kind::Poke, item, text);
    });
    if (!server_->Register()) {
        error = QStringLiteral("служба %1 не зарегистрирована: %2").arg(options_.service, server_->ErrorText());
        return false;
    }
    // Idle time counts from the event loop on, however long the start took.
    if (options_.idleExitMs > 0)
        QTimer::singleShot(0, this, [this] { idle_.start(options_.idleExitMs); });
    return true;
}

bool Standin::StartHost(QString &error)
{
    if (options_.hostLibrary.isEmpty())
        return true;
    // Lines from the host go into the same log as the commands.
    host_ = std::make_unique<Host>(options_.hostLibrary, options_.gisDir, options_.appDir,
                                   [this](const QString &line) { Log(line); });
    host_->SetTablesDir(options_.tablesDir);
    host_->SetConversationOpen([this] { return server_->ConversationCount() > 0; });
    if (!host_->Load(error)) {
        error = QStringLiteral("%1: %2").arg(options_.hostLibrary, error);
        // A host that failed to load is dropped, so the idle timer and AnswerExecute see no host.
        host_.reset();
        return false;
    }
    // The window opens from the event loop, as the GIS's program calls it.
    QTimer::singleShot(0, this, [this] {
        // Steps run only when OpenZemlar returns 1; any other result leaves them unrun.
        if (host_->Open() == 1)
            host_->RunSteps(options_.hostSteps, options_.stepMs);
    });
    return true;
}

bool Standin::Receive(Kind kind, const QString &item, const QString &text)
{
    ++count_;
    // Any arrival, even one hung up on below, makes the host's next step wait for quiet again.
    if (host_)
        host_->Activity();
    switch (kind) {
    case Kind::Request: Log(QStringLiteral("request\t") + item); break;
    case Kind::Execute: Log(QStringLiteral("execute\t") + item); break;
    case Kind::Poke: Log(QStringLiteral("poke\t") + item + '\t' + text); break;
    }
    if (options_.idleExitMs > 0)
        idle_.start(options_.idleExitMs);
    // The --hangup-on command is logged but never answered: every conversation closes and the
    // process exits.
    if (count_ == options_.hangupOn) {
        Hangup();
        return false;
    }
    return true;
}

void Standin::Poke(const ScenarioEntry &entry)
{
    if (!entry.pokeItem.isEmpty())
        PokePeer(entry.pokeItem, entry.pokeText);
}

// Called at the moment a scripted reply is due. It returns false after a hangup entry, and callers
// then send nothing.
bool Standin::Conclude(const ScenarioEntry &entry)
{
    if (options_.idleExitMs > 0)
        idle_.start(options_.idleExitMs);
    if (!entry.hangup)
        return true;
    Log(QStringLiteral("hangup"));
    // The executes waiting their turn came over the conversations it ends.
    ++hangups_;
    held_.stop();
    executes_.clear();
    server_->CloseAll();
    return false;
}

void Standin::AnswerExecute(const QString &command)
{
    if (!host_)
        return;
    // Both replies are looked up on every execute, prefix rules included, and passed whatever the
    // command is; Host picks the one its command needs.
    const ScenarioEntry *cs = scenario_.Find(QStringLiteral("GetCoordSys"));
    const ScenarioEntry *obj = scenario_.Find(QStringLiteral("ApplayGeo"));
    host_->Answer(command, cs ? cs->reply : QString(), obj ? obj->reply : QString());
}

void Standin::NextExecute()
{
    // A running held_ means the front execute is still waiting, so this only starts the next wait.
    if (executes_.empty() || held_.isActive())
        return;
    const ScenarioEntry *entry = scenario_.Find(executes_.front().command);
    // The peer is poked at the start of the wait, as for delayed requests; an unscripted execute
    // waits 0 ms and is answered from the event loop.
    if (entry)
        Poke(*entry);
    held_.start(entry ? entry->delayMs : 0);
}

void Standin::AnswerHeldExecute()
{
    if (executes_.empty())
        return;
    // It stays first until answered: what comes meanwhile (while the hosted
    // library answers, say) waits behind it.
    const QString command = executes_.front().command;
    // Copies, not references: Conclude, or a hangup while the host answers, can clear the queue.
    const plat::dde::LateAnswer answer = executes_.front().answer;
    const std::uint64_t hangups = hangups_;
    // A hangup entry has cleared the queue and closed the conversations, so this execute is
    // neither answered nor acknowledged.
    if (const ScenarioEntry *entry = scenario_.Find(command); entry && !Conclude(*entry))
        return;
    AnswerExecute(command);
    answer.Acknowledge(true);
    // The front is removed only when no hangup came meanwhile, because a hangup has already
    // cleared the queue.
    if (hangups == hangups_)
        executes_.pop_front();
    NextExecute();
}

void Standin::PokePeer(const QString &item, const QString &text)
{
    // Without --peer a poke entry does nothing and is not logged.
    if (options_.peerService.isEmpty())
        return;
    QString after;
    // Logged either way: the item's text read back, or "no link" when the peer could not be
    // reached.
    if (PokeAndRead(options_.peerService, options_.peerTopic, item, text, after))
        Log(QStringLiteral("peer\t") + item + '\t' + text + QStringLiteral("\t=> ") + after);
    else
        Log(QStringLiteral("peer\t") + item + '\t' + text + QStringLiteral("\tno link"));
}

bool Standin::StartTimedPokes(QString &error)
{
    QFile f(options_.timedPokes);
    std::vector<TimedPoke> pokes;
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: не удаётся прочитать").arg(options_.timedPokes);
        return false;
    }
    if (!ParseTimedPokes(f.readAll(), pokes, error)) {
        error = options_.timedPokes + QStringLiteral(": ") + error;
        return false;
    }
    // Each timer counts from here, during Start, and its poke is sent from the event loop;
    // timedLeft_ keeps the idle timer from exiting before the last one.
    timedLeft_ = int(pokes.size());
    for (const TimedPoke &p : pokes)
        QTimer::singleShot(p.ms, this, [this, p] {
            PokePeer(p.item, p.text);
            --timedLeft_;
            if (options_.idleExitMs > 0)
                idle_.start(options_.idleExitMs);
        });
    return true;
}

QString Standin::WriteTransferFile()
{
    const QString dir = options_.transferDir.isEmpty() ? QDir::tempPath() : options_.transferDir;
    QDir().mkpath(dir);
    // The process id and a running count give every ApplayGeo its own file: for process 4242, the
    // third is transfer-4242-3.tmp.
    const QString path = QDir(dir).filePath(QStringLiteral("transfer-%1-%2.tmp")
                                                .arg(QCoreApplication::applicationPid())
                                                .arg(++transferCount_));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(transfer_) != transfer_.size()) {
        Log(QStringLiteral("error\tcannot write ") + path);
        // When the file cannot be written, the failure is logged and the reply is an empty path.
        return {};
    }
    return QDir::cleanPath(QFileInfo(f).absoluteFilePath());
}

std::optional<QString> DefaultReply(const QString &command)
{
    // Matches object headers such as "ApplayObj12;1": digits, ";", then 1 or 2.
    static const QRegularExpression header(QStringLiteral("^ApplayObj\\d+;[12]$"));
    if (command == QLatin1String("SetLink"))
        return QStringLiteral("SetLinkOk");
    if (command == QLatin1String("CheckGeoPoints"))
        return QStringLiteral("CheckGeoPointsOk");
    if (header.match(command).hasMatch())
        return QStringLiteral("ApplayObjOk");
    return std::nullopt;
}

bool TransferBytes(const QString &fixture, QByteArray &bytes, QString &error)
{
    QFile f(fixture);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: не удаётся прочитать образец файла обмена").arg(fixture);
        return false;
    }
    const QByteArray content = f.readAll();
    bytes.clear();
    // A ".bin" sample, with the extension in any case, is copied byte for byte.
    if (fixture.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive)) {
        bytes = content;
        return true;
    }
    int lineNo = 0;
    for (const QByteArray &rawLine : content.split('\n')) {
        ++lineNo;
        QByteArray line = rawLine;
        // Text after "#" on a line is a comment; the rest is split at runs of whitespace.
        if (const qsizetype hash = line.indexOf('#'); hash >= 0)
            line.truncate(hash);
        for (const QByteArray &word : line.simplified().split(' ')) {
            if (word.isEmpty())
                continue;
            const plat::NumberReading r = plat::ReadNumber(word.toStdString());
            if (!r.ok()) {
                error = QStringLiteral("%1:%2: не число «%3»").arg(fixture).arg(lineNo).arg(QString::fromUtf8(word));
                return false;
            }
            const double v = r.value; // little-endian on every machine we run on
            // Each number becomes 8 bytes, so "1 2.5 # x" adds 16 bytes.
            bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
        }
    }
    return true;
}

void Standin::Log(const QString &line)
{
    if (!log_.isOpen())
        return;
    // Flushed after each line, so while the process runs the file holds every command logged so
    // far.
    log_.write((line + '\n').toUtf8());
    log_.flush();
}

void Standin::Hangup()
{
    server_->CloseAll();
    // The exit is queued 50 ms later on the application object, not run inside the current
    // callback.
    QTimer::singleShot(50, qApp, [] { QCoreApplication::exit(0); });
}

} // namespace standin
