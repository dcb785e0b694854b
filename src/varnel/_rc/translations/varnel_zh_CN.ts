<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en_US">
<context>
    <name></name>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Fold</source>
        <translation>折叠</translation>
    </message>
    <message>
        <source>Unfold</source>
        <translation>展开</translation>
    </message>
    <message>
        <source>Fold All</source>
        <translation>全部折叠</translation>
    </message>
    <message>
        <source>Unfold All</source>
        <translation>全部展开</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>询问</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Critical</source>
        <translation>严重错误</translation>
    </message>
</context>
<context>
    <name>Datemargin</name>
    <message>
        <source>Show Time</source>
        <translation>显示时间</translation>
    </message>
</context>
<context>
    <name>QModernTitleBar</name>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>还原</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>QPariscope</name>
    <message>
        <source>Previous</source>
        <translation>上一个</translation>
    </message>
    <message>
        <source>Previous Difference</source>
        <translation>上一处差异</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一个</translation>
    </message>
    <message>
        <source>Next Difference</source>
        <translation>下一处差异</translation>
    </message>
    <message>
        <source>Collapse Unchanged</source>
        <translation>折叠未更改</translation>
    </message>
    <message>
        <source>Collapse Unchanged Fragments</source>
        <translation>折叠未更改的片段</translation>
    </message>
    <message>
        <source>Sync Scroll</source>
        <translation>同步滚动</translation>
    </message>
    <message>
        <source>Synchronize Scrolling</source>
        <translation>同步滚动</translation>
    </message>
    <message>
        <source>Highlight Lines</source>
        <translation>高亮行</translation>
    </message>
    <message>
        <source>Highlight Characters</source>
        <translation>高亮字符</translation>
    </message>
    <message>
        <source>No Highlight</source>
        <translation>不高亮</translation>
    </message>
</context>
</TS>
