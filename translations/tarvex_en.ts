<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CAddressChooser</name>
    <message>
        <source>其他设备和网络地址</source>
        <translation>Other devices and network address</translation>
    </message>
    <message>
        <source>其他设备</source>
        <translation>Other devices</translation>
    </message>
    <message>
        <source>串口号列表之外的串口设备</source>
        <translation>Serial devices outside the COM list</translation>
    </message>
    <message>
        <source>网络地址</source>
        <translation>Network address</translation>
    </message>
    <message>
        <source>tcp://主机:端口 或 rfc2217://主机:端口</source>
        <translation>tcp://HOST:PORT or rfc2217://HOST:PORT</translation>
    </message>
    <message>
        <source>串口服务器（如 ser2net）上的设备：tcp:// 为原始 TCP 端口，串口参数由服务器设定；rfc2217:// 为 RFC 2217 的 telnet 端口，串口参数由本机设定</source>
        <translation>A unit on a serial server (such as ser2net): tcp:// for its raw TCP port, the server sets the line; rfc2217:// for its RFC 2217 telnet port, the line is set from here</translation>
    </message>
    <message>
        <source>所选地址</source>
        <translation>Chosen address</translation>
    </message>
    <message>
        <source>（不使用）</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>地址不对：%1</source>
        <translation>Not an address: %1</translation>
    </message>
    <message>
        <source>Com%1 请在串口号列表中选择。</source>
        <translation>Choose Com%1 in the COM list.</translation>
    </message>
    <message>
        <source>传输使用 %1（原始 TCP，串口参数由服务器设定）</source>
        <translation>Transfers use %1 (raw TCP, the server sets the line)</translation>
    </message>
    <message>
        <source>传输使用 %1（RFC 2217，串口参数由本机设定）</source>
        <translation>Transfers use %1 (RFC 2217, the line is set from here)</translation>
    </message>
    <message>
        <source>传输使用 %1</source>
        <translation>Transfers use %1</translation>
    </message>
</context>
<context>
    <name>CChangeDialog</name>
    <message>
        <source>修改所选</source>
        <translation>Change selected</translation>
    </message>
    <message numerus="yes">
        <source>修改所选的 %n 个条目。半选的方框保持各条目原样；留空的内容不变。</source>
        <translation>
            <numerusform>Changes the %n selected entry. A half-ticked box keeps each entry as it is; an empty field stays unchanged.</numerusform>
            <numerusform>Changes the %n selected entries. A half-ticked box keeps each entry as it is; an empty field stays unchanged.</numerusform>
        </translation>
    </message>
    <message>
        <source>星期选择</source>
        <translation>Weekdays</translation>
    </message>
    <message>
        <source>电源开关</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>分区开关</source>
        <translation>Zones</translation>
    </message>
    <message>
        <source>设备控制</source>
        <translation>Outputs</translation>
    </message>
    <message>
        <source>不变（分组播放：1,2,3,4,5）</source>
        <translation>Unchanged (group play: 1,2,3,4,5)</translation>
    </message>
    <message>
        <source>不变（0 至 48）</source>
        <translation>Unchanged (0 to 48)</translation>
    </message>
    <message>
        <source>节目类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>控制命令</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>曲目</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>FM频道</source>
        <translation>FM channel</translation>
    </message>
    <message>
        <source>曲目：%1 不是 1 至 5 个曲目号（0 至 65535，用逗号分开）</source>
        <translation>Track: %1 is not 1 to 5 track numbers (0 to 65535, separated by commas)</translation>
    </message>
    <message>
        <source>FM频道：%1 不是一个频道号</source>
        <translation>FM channel: %1 is not a channel number</translation>
    </message>
</context>
<context>
    <name>CClockStatus</name>
    <message>
        <source>星期一</source>
        <translation>Monday</translation>
    </message>
    <message>
        <source>星期二</source>
        <translation>Tuesday</translation>
    </message>
    <message>
        <source>星期三</source>
        <translation>Wednesday</translation>
    </message>
    <message>
        <source>星期四</source>
        <translation>Thursday</translation>
    </message>
    <message>
        <source>星期五</source>
        <translation>Friday</translation>
    </message>
    <message>
        <source>星期六</source>
        <translation>Saturday</translation>
    </message>
    <message>
        <source>星期日</source>
        <translation>Sunday</translation>
    </message>
    <message>
        <source>校时状态</source>
        <translation>Clock set status</translation>
    </message>
    <message>
        <source>（重发 %1 次）</source>
        <translation> (resent %1 times)</translation>
    </message>
    <message>
        <source>正在校时：联机…</source>
        <translation>Setting the clock: connecting…</translation>
    </message>
    <message>
        <source>正在校时：已发送 %1%2</source>
        <translation>Setting the clock: sent %1%2</translation>
    </message>
    <message>
        <source>正在校时：联机…%1</source>
        <translation>Setting the clock: connecting…%1</translation>
    </message>
    <message>
        <source>校时完成：设备时间已设为 %1</source>
        <translation>Clock set: the unit&apos;s time is now %1</translation>
    </message>
    <message>
        <source>校时未完成：设备没有确认%1</source>
        <translation>Clock not set: the unit did not confirm%1</translation>
    </message>
    <message>
        <source>校时未完成：设备提前结束了校时</source>
        <translation>Clock not set: the unit ended the clock set early</translation>
    </message>
    <message>
        <source>校时已取消</source>
        <translation>Clock set cancelled</translation>
    </message>
</context>
<context>
    <name>CCompareDialog</name>
    <message>
        <source>比较</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>当前程序表与文件 %1 相同。</source>
        <translation>The schedule is the same as the file %1.</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>Added</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Changed</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>程序</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>Entry</translation>
    </message>
    <message>
        <source>变化</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Field</translation>
    </message>
    <message>
        <source>文件中</source>
        <translation>In the file</translation>
    </message>
    <message>
        <source>当前</source>
        <translation>Now</translation>
    </message>
    <message numerus="yes">
        <source>与文件 %1 相比，当前程序表有 %n 处不同：</source>
        <translation>
            <numerusform>Compared with the file %1, the schedule has %n difference:</numerusform>
            <numerusform>Compared with the file %1, the schedule has %n differences:</numerusform>
        </translation>
    </message>
    <message>
        <source>删除</source>
        <comment>a change: an entry the file has and the table not</comment>
        <translation>Removed</translation>
    </message>
</context>
<context>
    <name>CComputerClock</name>
    <message>
        <source>现在</source>
        <translation>Now</translation>
    </message>
    <message>
        <source>使用电脑时间</source>
        <translation>Use the computer&apos;s time</translation>
    </message>
</context>
<context>
    <name>CCopyToDialog</name>
    <message>
        <source>复制到</source>
        <translation>Copy to</translation>
    </message>
    <message>
        <source>复制到程序</source>
        <translation>Copy to program</translation>
    </message>
    <message>
        <source>复制到本程序的星期</source>
        <translation>Copy to this program&apos;s weekdays</translation>
    </message>
    <message>
        <source>复制的条目作为新条目，按时间先后占用目标程序最前面的空序号。</source>
        <translation>The copies become new entries and take the target program&apos;s first free entry numbers, earliest time first.</translation>
    </message>
</context>
<context>
    <name>CEditActions</name>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>修改所选…</source>
        <translation>Change selected…</translation>
    </message>
    <message>
        <source>调整时间…</source>
        <translation>Shift time…</translation>
    </message>
    <message>
        <source>复制到…</source>
        <translation>Copy to…</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>另存为…</source>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>打开…</source>
        <translation>Open…</translation>
    </message>
    <message>
        <source>打印周视图…</source>
        <translation>Print week view…</translation>
    </message>
    <message>
        <source>打印失败</source>
        <translation>Printing failed</translation>
    </message>
</context>
<context>
    <name>CEditDialogs</name>
    <message>
        <source>不变</source>
        <translation>Unchanged</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CFileGroup</name>
    <message>
        <source>文件操作</source>
        <translation>File</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>比较…</source>
        <translation>Compare…</translation>
    </message>
    <message>
        <source>当前文件</source>
        <translation>Current file</translation>
    </message>
    <message>
        <source>未命名</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>（已修改）</source>
        <translation> (modified)</translation>
    </message>
    <message>
        <source>%1 是当前打开的程序表文件，导出会用 CSV 覆盖它。没有导出，请另选文件名。</source>
        <translation>%1 is the schedule file now open; exporting would overwrite it with CSV. Nothing was exported: please choose another file name.</translation>
    </message>
    <message>
        <source>保存文件失败</source>
        <translation>Saving the file failed</translation>
    </message>
    <message>
        <source>打开文件失败</source>
        <translation>Opening the file failed</translation>
    </message>
</context>
<context>
    <name>CFindingsDialog</name>
    <message>
        <source>检查</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Finding</translation>
    </message>
    <message>
        <source>程序</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>Entry</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>没有发现问题。</source>
        <translation>No problems found.</translation>
    </message>
    <message numerus="yes">
        <source>共 %n 处提示。选择一行，在程序编辑页上显示该条目。</source>
        <translation>
            <numerusform>%n finding. Choose a row to show its entry on the program page.</numerusform>
            <numerusform>%n findings. Choose a row to show its entry on the program page.</numerusform>
        </translation>
    </message>
    <message>
        <source>时钟</source>
        <translation>Clock</translation>
    </message>
</context>
<context>
    <name>CPage1</name>
    <message>
        <source>全开</source>
        <translation>All</translation>
    </message>
    <message>
        <source>全关</source>
        <translation>None</translation>
    </message>
    <message>
        <source>ＦＭ频道不允许大于48！</source>
        <translation>The FM channel may not be greater than 48!</translation>
    </message>
    <message>
        <source>程序编辑</source>
        <translation>Programs</translation>
    </message>
    <message>
        <source>曲目/FM频道</source>
        <translation>Track/FM channel</translation>
    </message>
    <message>
        <source>程序选择</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>程序拷贝操作</source>
        <translation>Copy program</translation>
    </message>
    <message>
        <source>到</source>
        <translation>to</translation>
    </message>
    <message>
        <source>拷贝</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>程序删除操作</source>
        <translation>Clear program</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>Entry</translation>
    </message>
    <message>
        <source>时</source>
        <translation>h</translation>
    </message>
    <message>
        <source>分</source>
        <translation>min</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>星期选择</source>
        <translation>Weekdays</translation>
    </message>
    <message>
        <source>节目类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>控制命令</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>电源开关</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>分区开关</source>
        <translation>Zones</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>列表操作</source>
        <translation>List</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>文件操作</source>
        <translation>File</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>联机操作</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>程序列表</source>
        <translation>Program list</translation>
    </message>
    <message>
        <source>定时时间设置</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>设备控制</source>
        <translation>Outputs</translation>
    </message>
    <message>
        <source>删除</source>
        <comment>empties a whole program</comment>
        <translation>Clear</translation>
    </message>
    <message>
        <source>删除</source>
        <comment>removes the chosen entry</comment>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>CPage2</name>
    <message>
        <source>星期日</source>
        <translation>Sunday</translation>
    </message>
    <message>
        <source>星期一</source>
        <translation>Monday</translation>
    </message>
    <message>
        <source>星期二</source>
        <translation>Tuesday</translation>
    </message>
    <message>
        <source>星期三</source>
        <translation>Wednesday</translation>
    </message>
    <message>
        <source>星期四</source>
        <translation>Thursday</translation>
    </message>
    <message>
        <source>星期五</source>
        <translation>Friday</translation>
    </message>
    <message>
        <source>星期六</source>
        <translation>Saturday</translation>
    </message>
    <message>
        <source>日历设置</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>星期设置</source>
        <translation>Weekday</translation>
    </message>
    <message>
        <source>时间设置</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CPage3</name>
    <message>
        <source>它不是串口设备</source>
        <translation>it is not a serial device</translation>
    </message>
    <message>
        <source>它不是设备</source>
        <translation>it is not a device</translation>
    </message>
    <message>
        <source>设备没有响应（输入/输出错误）</source>
        <translation>the device does not respond (input/output error)</translation>
    </message>
    <message>
        <source>设备已不存在</source>
        <translation>the device no longer exists</translation>
    </message>
    <message>
        <source>%1（Com%2）</source>
        <translation>%1 (Com%2)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>无权打开 %1：请把用户加入 %2 组：sudo usermod -aG %2 $USER，然后重新登录。</source>
        <translation>No permission to open %1: add the user to the %2 group (sudo usermod -aG %2 $USER), then log in again.</translation>
    </message>
    <message>
        <source>无权打开 %1：用户已加入 %2 组，但本次登录还没有生效，请注销后重新登录。</source>
        <translation>No permission to open %1: the user is in the %2 group, but this login does not have it yet: log out and log in again.</translation>
    </message>
    <message>
        <source>无权打开 %1：请让管理员为本用户开放读写权限。</source>
        <translation>No permission to open %1: ask the administrator to let this user read and write it.</translation>
    </message>
    <message>
        <source>%1被其他程序占用。</source>
        <translation>%1 is in use by another program.</translation>
    </message>
    <message>
        <source>无法打开 %1：%2。</source>
        <translation>Cannot open %1: %2.</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open port</translation>
    </message>
    <message>
        <source>串口设备</source>
        <translation>Serial device</translation>
    </message>
    <message>
        <source>串口提示</source>
        <translation>Port hint</translation>
    </message>
    <message>
        <source>Com39 · 已应答</source>
        <translation>Com39 · answered</translation>
    </message>
    <message>
        <source>Com%1 · 已应答</source>
        <translation>Com%1 · answered</translation>
    </message>
    <message>
        <source>Com%1 · 回显，不是设备</source>
        <translation>Com%1 · echo, not a unit</translation>
    </message>
    <message>
        <source>所选的 Com%1 现在打不开，能打开时会重新选中。</source>
        <translation>The chosen Com%1 cannot be opened now; it is chosen again once it can be.</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>所选的 Com%1%2已不存在：设备已拔出或已关闭。它回来后会重新选中。</source>
        <translation>The chosen Com%1%2 is gone: the device was unplugged or switched off. It is chosen again when it comes back.</translation>
    </message>
    <message>
        <source>查找设备</source>
        <translation>Find unit</translation>
    </message>
    <message>
        <source>向列出的每个串口发送握手帧，找出有设备应答的串口</source>
        <translation>Sends the handshake frame to every listed port and finds the ports where a unit answers</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>取消查找</source>
        <translation>Cancel the search</translation>
    </message>
    <message>
        <source>查找结果</source>
        <translation>Search result</translation>
    </message>
    <message>
        <source>正在传输，传输结束后才能查找设备。</source>
        <translation>A transfer is running: the unit can be searched for once it has ended.</translation>
    </message>
    <message>
        <source>没有可以查找的串口。</source>
        <translation>No port to search.</translation>
    </message>
    <message>
        <source>正在查找设备：Com%1（%2/%3）…</source>
        <translation>Finding the unit: Com%1 (%2/%3)…</translation>
    </message>
    <message>
        <source>（%1 回显，不是设备）</source>
        <translation> (%1 echo, not a unit)</translation>
    </message>
    <message>
        <source>已取消查找。</source>
        <translation>Search cancelled.</translation>
    </message>
    <message>
        <source>没有串口应答：请检查连接线、设备电源和波特率。</source>
        <translation>No port answered: check the cable, the unit&apos;s power and the baud rate.</translation>
    </message>
    <message>
        <source>没有设备应答：%1 回显，不是设备；请检查连接线、设备电源和波特率。</source>
        <translation>No unit answered: %1 echo, not a unit; check the cable, the unit&apos;s power and the baud rate.</translation>
    </message>
    <message>
        <source>找到设备：%1 已应答</source>
        <translation>Unit found: %1 answered</translation>
    </message>
    <message>
        <source>找到设备：%1 已应答，已选 Com%2</source>
        <translation>Unit found: %1 answered, Com%2 chosen</translation>
    </message>
    <message>
        <source>。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>正在查找设备：%1（%2/%3）…</source>
        <translation>Finding the unit: %1 (%2/%3)…</translation>
    </message>
</context>
<context>
    <name>CRecordLine</name>
    <message>
        <source>下载记录</source>
        <translation>Download record</translation>
    </message>
    <message>
        <source>%1：记录中没有完成的下载</source>
        <translation>%1: no completed download in the record</translation>
    </message>
    <message>
        <source>与当前程序相同</source>
        <translation>the same as the schedule here</translation>
    </message>
    <message>
        <source>与当前程序不同</source>
        <translation>not the schedule here</translation>
    </message>
    <message>
        <source>%1 上次完成的下载：%2，%3</source>
        <translation>%1 last completed download: %2, %3</translation>
    </message>
</context>
<context>
    <name>CScheduleTools</name>
    <message>
        <source>查看</source>
        <translation>View</translation>
    </message>
    <message>
        <source>检查</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>周视图</source>
        <translation>Week view</translation>
    </message>
    <message numerus="yes">
        <source>%1 · %n 处提示</source>
        <translation>
            <numerusform>%1 · %n finding</numerusform>
            <numerusform>%1 · %n findings</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CShiftDialog</name>
    <message>
        <source>调整时间</source>
        <translation>Shift time</translation>
    </message>
    <message>
        <source>推后</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>提前</source>
        <translation>Earlier</translation>
    </message>
    <message>
        <source>时</source>
        <translation>h</translation>
    </message>
    <message>
        <source>分</source>
        <translation>min</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>越过午夜的调整不会进行。</source>
        <translation>A shift past midnight is not made.</translation>
    </message>
</context>
<context>
    <name>CTarvexDlg</name>
    <message>
        <source>程序编辑</source>
        <translation>Programs</translation>
    </message>
    <message>
        <source>时间设置</source>
        <translation>Clock</translation>
    </message>
    <message>
        <source>串口设置</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>保存文件失败</source>
        <translation>Saving the file failed</translation>
    </message>
    <message>
        <source>文件%1, 长度不对！</source>
        <translation>File %1, wrong length!</translation>
    </message>
    <message>
        <source>打开文件失败</source>
        <translation>Opening the file failed</translation>
    </message>
    <message>
        <source>程序已修改，是否保存？</source>
        <translation>The schedule has been modified. Save it?</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>不保存</source>
        <translation>Don&apos;t save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>打开%1 失败（%2），请检查地址和串口服务器!</source>
        <translation>Opening %1 failed (%2), please check the address and the serial server!</translation>
    </message>
    <message>
        <source>打开%1 失败，请换一个串口打开!</source>
        <translation>Opening %1 failed, please open another serial port!</translation>
    </message>
</context>
<context>
    <name>CTransferProgress</name>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>联机…</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>校时…</source>
        <translation>Setting the clock…</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>下载未完成</source>
        <translation>Download stopped</translation>
    </message>
    <message>
        <source>校时未完成</source>
        <translation>Clock not set</translation>
    </message>
    <message>
        <source>第%1套程序 第%2/%3块</source>
        <translation>Program %1 block %2/%3</translation>
    </message>
    <message>
        <source>下载进度</source>
        <translation>Download progress</translation>
    </message>
    <message numerus="yes">
        <source>重发 %n 次</source>
        <translation>
            <numerusform>%n resend</numerusform>
            <numerusform>%n resends</numerusform>
        </translation>
    </message>
    <message>
        <source>%1：第%2/%3块</source>
        <translation>%1 at %2/%3</translation>
    </message>
    <message>
        <source>%1：还没有发送程序</source>
        <translation>%1, 0 sent</translation>
    </message>
    <message>
        <source>设备中的程序不完整</source>
        <translation>Unit: incomplete</translation>
    </message>
    <message>
        <source>设备中的程序没有改变</source>
        <translation>Unit: unchanged</translation>
    </message>
</context>
<context>
    <name>CWeekScene</name>
    <message>
        <source>
%1：%2</source>
        <translation>
%1: %2</translation>
    </message>
    <message>
        <source>
！</source>
        <translation>
! </translation>
    </message>
    <message>
        <source>分区1–16</source>
        <translation>Zones 1–16</translation>
    </message>
    <message>
        <source>电源</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>！</source>
        <translation>! </translation>
    </message>
    <message>
        <source>分区 %1</source>
        <translation>Zone %1</translation>
    </message>
    <message>
        <source>电源 %1</source>
        <translation>Power %1</translation>
    </message>
    <message>
        <source>%1 %2月%3日</source>
        <translation>%1 %2/%3</translation>
    </message>
    <message>
        <source>（不响铃）</source>
        <translation> (silent)</translation>
    </message>
    <message>
        <source>（按%1）</source>
        <translation> (as %1)</translation>
    </message>
</context>
<context>
    <name>CWeekSheet</name>
    <message>
        <source> 周视图</source>
        <translation> week view</translation>
    </message>
    <message>
        <source>（续）</source>
        <translation> (continued)</translation>
    </message>
    <message>
        <source>打印日期：</source>
        <translation>Printed: </translation>
    </message>
    <message>
        <source>文件：</source>
        <translation>File: </translation>
    </message>
    <message>
        <source>（没有在用的条目）</source>
        <translation>(no entries in use)</translation>
    </message>
    <message>
        <source>周视图</source>
        <translation>Week view</translation>
    </message>
    <message>
        <source> %1 至 %2</source>
        <translation> %1 to %2</translation>
    </message>
    <message>
        <source>日历：%1（%2）</source>
        <translation>Calendar: %1 (%2)</translation>
    </message>
    <message>
        <source>本周没有特殊日期</source>
        <translation>no special days this week</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
</context>
<context>
    <name>CWeekView</name>
    <message>
        <source>周视图</source>
        <translation>Week view</translation>
    </message>
    <message>
        <source>程序选择</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>按分区</source>
        <translation>By zone</translation>
    </message>
    <message>
        <source>从</source>
        <translation>From</translation>
    </message>
    <message>
        <source>到</source>
        <translation>to</translation>
    </message>
    <message>
        <source>打印…</source>
        <translation>Print…</translation>
    </message>
    <message>
        <source>导出PDF…</source>
        <translation>Export PDF…</translation>
    </message>
    <message>
        <source>程序</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>时段</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>打印失败</source>
        <translation>Printing failed</translation>
    </message>
    <message>
        <source>导出PDF失败</source>
        <translation>Exporting the PDF failed</translation>
    </message>
    <message>
        <source>%1月%2日 %3按%4，但%4没有条目：这天不响铃。</source>
        <translation>%1/%2 %3 plays as %4, but %4 has no entries: nothing plays that day.</translation>
    </message>
    <message>
        <source>日历…</source>
        <translation>Calendar…</translation>
    </message>
    <message>
        <source>（没有日历）</source>
        <translation>(no calendar)</translation>
    </message>
    <message>
        <source>按日期</source>
        <translation>By date</translation>
    </message>
    <message>
        <source>上一周</source>
        <translation>Previous week</translation>
    </message>
    <message>
        <source>下一周</source>
        <translation>Next week</translation>
    </message>
    <message>
        <source>周</source>
        <translation>Week</translation>
    </message>
    <message>
        <source>无法使用日历文件 %1：
%2</source>
        <translation>The calendar file %1 cannot be used:
%2</translation>
    </message>
    <message>
        <source>日历文件 %1 已读入，但有以下提示：
%2</source>
        <translation>The calendar file %1 was read, with these warnings:
%2</translation>
    </message>
</context>
</TS>
