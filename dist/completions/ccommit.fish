# fish completion for ccommit. Installed also as git-ccommit.fish, which fish's git completion
# loads for "git ccommit".
#
# ccommit's switches are single words after one hyphen (-amend, not -a -m ...); only -check
# and -git-editor (which git runs) read a file, so files are offered after them alone.

for cmd in ccommit git-ccommit
    complete -c $cmd -f
    complete -c $cmd -o amend -d 覆盖上次提交信息
    complete -c $cmd -o S -d 对commit进行签名
    complete -c $cmd -o author -d 关于本软件开发者
    complete -c $cmd -o retry -d 重新提交上次被拒绝的提交信息
    complete -c $cmd -o edit -d 提交前在编辑器中修改提交信息
    complete -c $cmd -o dry-run -d 只显示提交信息而不提交
    complete -c $cmd -o signoff -d 在提交信息末尾添加Signed-off-by行
    complete -c $cmd -o no-verify -d 跳过pre-commit和commit-msg钩子
    complete -c $cmd -o all -d 自动暂存所有已跟踪文件的改动
    complete -c $cmd -o version -d 显示版本号
    complete -c $cmd -o check -r -F -d '检查文件(缺省为标准输入)中的提交信息是否符合格式'
    complete -c $cmd -o check-range -d '检查 git log 所列各提交的信息是否符合格式'
    complete -c $cmd -o install-hooks -d '安装钩子, 让 git commit 也提问并检查提交信息'
    complete -c $cmd -o uninstall-hooks -d '删除 ccommit 的钩子, 恢复原来的编辑器设置'
    complete -c $cmd -o git-editor -r -F -d '供 git 作为编辑器调用(由 -install-hooks 设置)'
    complete -c $cmd -o verbose -d '与 -check-range 同用: 为每个不符合格式的提交显示完整报告'
    complete -c $cmd -o h -d 显示用法说明
end
